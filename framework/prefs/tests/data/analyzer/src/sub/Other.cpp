// Looks up one string by named ID and one by number.
void Other()
{
    Print(GStringPool::GetString(kB));
    Print(GStringPool::GetString(7000));
}
