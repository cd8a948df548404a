// Looks up five string IDs whose values chain on other enumerators.
void Use()
{
    GStringPool::GetString(kFromUnknown);
    GStringPool::GetString(kAfterUnknown);
    GStringPool::GetString(kAfterSet);
    GStringPool::GetString(kFromKnown);
    GStringPool::GetString(kAfterKnown);
}
