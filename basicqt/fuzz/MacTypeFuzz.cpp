// Feeds arbitrary bytes as an AppleDouble companion and as a key/value tree stream. Besides not
// crashing, nothing read may be larger than the input, and a tree read back from its own stream
// form must equal it.
#include "AppleDouble.h"
#include "GBQTree.h"

#include <QDataStream>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

// Never destroyed, so that the removal at exit still has the name.
const QString& File()
{
    static const QString* const file = [] {
        const QString* name = new QString(QDir::tempPath() + QStringLiteral("/mac-type-fuzz-%1._doc").arg(::getpid()));
        std::atexit([] { QFile::remove(File()); });
        return name;
    }();
    return *file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    {
        QFile file(File());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }
    Harbrix::AppleDouble::MacFileInfo info;
    Harbrix::AppleDouble::getMacFileType(File(), &info);
    if (size_t(info.finderInfo.size()) > size || info.type.size() > 4 || info.creator.size() > 4)
        std::abort();

    QDataStream in(bytes);
    Harbrix::GBQTree tree;
    tree.Deserialize(in);
    QByteArray again;
    {
        QDataStream out(&again, QIODevice::WriteOnly);
        tree.Serialize(out);
    }
    QDataStream reread(again);
    Harbrix::GBQTree copy;
    copy.Deserialize(reread);
    if (!copy.Equals(tree))
        std::abort();
    return 0;
}
