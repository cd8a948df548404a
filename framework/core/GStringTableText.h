// framework/core/GStringTableText.h - the text form of a table of strings.
#ifndef FRAMEWORK_CORE_GSTRINGTABLETEXT_H
#define FRAMEWORK_CORE_GSTRINGTABLETEXT_H

#include "GString.h"
#include "GTable.h"

/// "#BEGINTABLE", one quoted and escaped element per line from position 0, "#ENDTABLE"; lines
/// end in the writer's line end (CR LF). Over any text writer or reader with the operations of
/// GText2BinStream and GBin2TextStream.
namespace GStringTableText {

/// Writes the table in the writer's encoding.
template <class TextOut>
void Write(const GTable<GString>& table, TextOut& out)
{
    out.Write("#BEGINTABLE");
    out.WriteEOL();
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        out.WriteQuotedString(table[i]);
        out.WriteEOL();
    }
    out.Write("#ENDTABLE");
    out.WriteEOL();
}

/// Empties the table, then reads the text form. A text that does not start with "#BEGINTABLE"
/// leaves it empty; the word after the list is consumed whatever it is. Text after an element
/// on its line is ignored. Reports nothing: a malformed text just ends the table early.
template <class TextIn>
void Read(GTable<GString>& table, TextIn& in)
{
    table.RemoveAll();
    GString word, element, rest;
    if (!in.ReadString(word) || word != GString("#BEGINTABLE")) return;
    in.SkipWhitespace(true);
    in.SkipWhitespace(false);
    while (in.ReadQuotedString(element)) {
        in.ReadLine(rest);
        table.Append(element);
        in.SkipWhitespace(false);
    }
    if (in.ReadString(word) && word == GString("#ENDTABLE")) in.ReadLine(rest);
}

} // namespace GStringTableText

#endif // FRAMEWORK_CORE_GSTRINGTABLETEXT_H
