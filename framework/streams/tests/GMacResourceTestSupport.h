// framework/streams/tests/GMacResourceTestSupport.h - resource forks built in the published
// layout, for the resource reader's tests and its fuzz seeds.
#ifndef FRAMEWORK_STREAMS_TESTS_GMACRESOURCETESTSUPPORT_H
#define FRAMEWORK_STREAMS_TESTS_GMACRESOURCETESTSUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

/// One resource of a fork to build: its four-character type, ID, name (none when null) and data.
struct GTestResource
{
    std::string type;
    int16_t id;
    const char* name;
    std::string data;
};

/// Where the builder put things, for tests that damage a fork on purpose.
struct GTestForkLayout
{
    uint32_t dataOffset = 0, dataLength = 0, mapOffset = 0, mapLength = 0;
    uint32_t typeListOffset = 0;             ///< absolute
    std::vector<uint32_t> lengthFieldOffsets;  ///< absolute, one per resource in the given order
    std::vector<uint32_t> referenceOffsets;    ///< absolute, one per resource in the given order
};

inline void GPutBigEndian(std::string& bytes, size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)));
}

/// A resource fork holding the resources: header, data area (a 4-byte length before each
/// resource's data), resource map with its type list (types in order of first appearance),
/// reference lists and name list.
inline std::string GBuildResourceFork(const std::vector<GTestResource>& resources, GTestForkLayout* layout = nullptr)
{
    GTestForkLayout where;
    std::string fork(16, '\0');
    where.dataOffset = 16;
    std::vector<uint32_t> dataOffsets;
    for (const GTestResource& r : resources) {
        dataOffsets.push_back(uint32_t(fork.size()) - where.dataOffset);
        where.lengthFieldOffsets.push_back(uint32_t(fork.size()));
        std::string length(4, '\0');
        GPutBigEndian(length, 0, uint32_t(r.data.size()), 4);
        fork += length + r.data;
    }
    where.dataLength = uint32_t(fork.size()) - where.dataOffset;
    where.mapOffset = uint32_t(fork.size());

    std::vector<std::string> types;
    for (const GTestResource& r : resources) {
        bool known = false;
        for (const std::string& t : types) known = known || t == r.type;
        if (!known) types.push_back(r.type);
    }
    const uint32_t typeList = 28;  // from the map's start: right after the map's figures
    std::string map(typeList, '\0');
    std::string list(2 + 8 * types.size(), '\0');
    GPutBigEndian(list, 0, uint32_t(types.size() - 1), 2);  // no types: 0xFFFF
    std::string references, names;
    where.referenceOffsets.assign(resources.size(), 0);
    for (size_t t = 0; t < types.size(); ++t) {
        const uint32_t referenceList = uint32_t(list.size() + references.size());
        int count = 0;
        for (size_t i = 0; i < resources.size(); ++i) {
            const GTestResource& r = resources[i];
            if (r.type != types[t]) continue;
            std::string entry(12, '\0');
            GPutBigEndian(entry, 0, uint16_t(r.id), 2);
            GPutBigEndian(entry, 2, r.name ? uint32_t(names.size()) : 0xFFFFu, 2);
            GPutBigEndian(entry, 5, dataOffsets[i], 3);
            if (r.name) names += std::string(1, char(std::string(r.name).size())) + r.name;
            where.referenceOffsets[i] = uint32_t(list.size() + references.size());
            references += entry;
            ++count;
        }
        list.replace(2 + 8 * t, 4, types[t]);
        GPutBigEndian(list, 2 + 8 * t + 4, uint32_t(count - 1), 2);
        GPutBigEndian(list, 2 + 8 * t + 6, referenceList, 2);
    }
    const uint32_t nameList = typeList + uint32_t(list.size() + references.size());
    GPutBigEndian(map, 24, typeList, 2);
    GPutBigEndian(map, 26, nameList, 2);
    map += list + references + names;
    fork += map;
    where.mapLength = uint32_t(map.size());
    where.typeListOffset = where.mapOffset + typeList;
    for (uint32_t& at : where.referenceOffsets) at += where.typeListOffset;
    GPutBigEndian(fork, 0, where.dataOffset, 4);
    GPutBigEndian(fork, 4, where.mapOffset, 4);
    GPutBigEndian(fork, 8, where.dataLength, 4);
    GPutBigEndian(fork, 12, where.mapLength, 4);
    if (layout) *layout = where;
    return fork;
}

/// A "POST" record: its kind byte, a byte that is not read, and the body.
inline GTestResource GPostRecord(int16_t id, int kind, const std::string& body)
{
    return {"POST", id, nullptr, std::string(1, char(kind)) + std::string(1, '\0') + body};
}

#endif // FRAMEWORK_STREAMS_TESTS_GMACRESOURCETESTSUPPORT_H
