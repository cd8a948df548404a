void Upper() { Print(GStringPool::GetString(Strings::kC)); }
