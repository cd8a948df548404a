// QtSupportLayer/Sources/GBQCStringSupport.cpp - tool-tip formatting.
#include "GBQCStringSupport.h"

namespace GBQCStringSupport {

// One pass edits the trimmed copy in place, counting characters since the last LF, whether found
// or made.
QString FormatToolTip(const QString& text)
{
    constexpr int cLineLength = 80;
    QString result = text.trimmed();
    int column = 0;
    for (int i = 0; i < result.size(); ++i) {
        if (result.at(i) == QLatin1Char('\r')) {
            if (i + 1 < result.size() && result.at(i + 1) == QLatin1Char('\n')) result.remove(i, 1);
            else result[i] = QLatin1Char('\n');
        }
        // Read only now: once the CR of a CR LF is removed, position i holds the LF that resets
        // the column.
        const QChar c = result.at(i);
        if (c == QLatin1Char('\n')) {
            column = 0;
            continue;
        }
        // The 80th character still passes; the 81st is the first that can break the line.
        if (++column <= cLineLength) continue;
        if (c.isSpace()) {
            result[i] = QLatin1Char('\n');
            column = 0;
        } else if (c.isPunct() || c == QLatin1Char('\\') || c == QLatin1Char('/')) {
            result.insert(++i, QLatin1Char('\n'));
            column = 0;
        }
    }
    return result;
}

} // namespace GBQCStringSupport
