// Checks the machine's offset from UTC, as GDateTime gives it, against the rows of one zone of
// the zone table: <table> <label>. The zone is the TZ of the environment, an IANA name. The
// Windows runtime does not read such names; it reads the system's zone, which Wine takes from the
// TZ the process started with, so the runtime's own TZ is removed first.
// Prints each row that differs. Exit code: 0 all agree, 1 a row differs, 2 no row of the zone,
// 10 bad arguments or table.
#include "GDateTime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <time.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) return 10;
#ifdef _WIN32
    _putenv("TZ=");
#endif
    tzset();
    FILE* table = std::fopen(argv[1], "r");
    if (!table) return 10;
    struct Row
    {
        long long seconds;
        int expected;
    };
    std::vector<Row> rows;
    char line[256];
    while (std::fgets(line, sizeof line, table)) {
        char label[64];
        Row row = {};
        if (std::sscanf(line, "%63s %lld %d", label, &row.seconds, &row.expected) != 3 ||
            std::strcmp(label, argv[2]) != 0)
            continue;
        rows.push_back(row);
    }
    std::fclose(table);
    int differing = 0;
    for (const Row& row : rows) {
        const __time64_t value = row.seconds;
        const tm* utc = _gmtime64(&value);
        if (!utc) return 10;
        const GDateTime moment(utc->tm_mday, utc->tm_mon + 1, utc->tm_year + 1900, utc->tm_hour, utc->tm_min,
                               utc->tm_sec, true);
        int32_t relation = 0, hours = 0, minutes = 0;
        GDateTime::GetLocalToUTCDifference(moment, relation, hours, minutes);
        const int got = relation * (hours * 60 + minutes);
        if (got != row.expected) {
            ++differing;
            std::printf("%s at %lld: offset %d minutes, expected %d\n", argv[2], row.seconds, got, row.expected);
        }
    }
    std::printf("%s: %d rows, %d differ\n", argv[2], static_cast<int>(rows.size()), differing);
    return rows.empty() ? 2 : differing != 0 ? 1 : 0;
}
