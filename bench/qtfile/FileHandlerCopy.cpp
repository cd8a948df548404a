// qtfile-copy SOURCE DESTINATION: one copy through the file handler, as a process of its own, for
// the whole-process side of the copy benchmarks. Exit status 0 when the copy succeeded.
#include "FileHandler.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qtfile-copy SOURCE DESTINATION\n");
        return 2;
    }
    const bool copied = Harbrix::FileHandler::GetInstance()->copy(QString::fromLocal8Bit(argv[1]),
                                                                  QString::fromLocal8Bit(argv[2]), nullptr);
    return copied ? 0 : 1;
}
