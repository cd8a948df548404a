// the string IDs of the fixture
namespace Strings {
enum {
    kA = 100, // the first
    kB,
    kC
};
const Int32 kConst = 2500;
const long kNotAnID = 3;
}
