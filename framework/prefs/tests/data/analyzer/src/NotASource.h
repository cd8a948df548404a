/* Makes a string lookup from a header instead of a .cpp file. */
inline void Header() { Print(GStringPool::GetString(1)); }
