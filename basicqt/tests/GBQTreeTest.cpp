// The key/value tree: lookups, equality, deep copies and the stream form.
#include "GBQTree.h"

#include "../../QtSupportLayer/Sources/tests/GQtTestSupport.h"

#include <QBuffer>
#include <memory>
#include <gtest/gtest.h>

using Harbrix::GBQTree;

namespace {

// Checks a tree whose nodes hold a key, a value, named attributes and ordered children. Sample
// builds the tree that most comparisons start from, and changed or copied trees are held against a
// fresh one with Equals. Serialized and Deserialized turn a node into bytes and back; both set the
// same stream version, which keeps the byte layout fixed enough to compare with literal bytes.
// Lookups return pointers to nodes inside the tree, so these are usable only while the tree that
// holds them exists and keeps those children.
QByteArray Serialized(const GBQTree& tree)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    tree.Serialize(stream);
    return bytes;
}

// The node is taken by value, so reading adds to a copy and the caller's node changes only if the
// result is assigned back. Without the argument the bytes are read into an empty node.
GBQTree Deserialized(const QByteArray& bytes, GBQTree node = GBQTree())
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_8);
    node.Deserialize(stream);
    return node;
}

/// root: x(x), y, x with attributes.
std::unique_ptr<GBQTree> Sample()
{
    std::unique_ptr<GBQTree> root(new GBQTree(QStringLiteral("root"), QStringLiteral("r")));
    // "b" is set before "a", so a stream that kept the order of setting would differ from the
    // expected bytes, which begin with "a".
    root->SetAttribute(QStringLiteral("b"), QStringLiteral("2"));
    root->SetAttribute(QStringLiteral("a"), QStringLiteral("1"));
    // AddChild returns the new child, so the second call adds "inner" below "first" and not below
    // the root.
    root->AddChild(QStringLiteral("x"), QStringLiteral("first"))->AddChild(QStringLiteral("x"), QStringLiteral("inner"));
    root->AddChild(QStringLiteral("y"), QString());
    root->AddChild(QStringLiteral("x"), QStringLiteral("second"))->SetAttribute(QStringLiteral("k"), QStringLiteral("v"));
    return root;
}

QStringList Values(const QList<const GBQTree*>& nodes)
{
    QStringList values;
    for (const GBQTree* node : nodes) values.append(node->GetValue());
    return values;
}

TEST(GBQTreeTest, DefaultNodeIsSixteenBytesAndRoundTrips)
{
    const GBQTree empty;
    EXPECT_TRUE(empty.GetKey().isNull());
    const QByteArray bytes = Serialized(empty);
    // A null string is written as the length 0xffffffff with no data. Key, value, attribute count
    // and child count take 4 bytes each, 16 in all.
    EXPECT_EQ(bytes, QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\0\0\0\0\0\0\0\0", 16));
    EXPECT_TRUE(Deserialized(bytes).Equals(empty));
    // Null and empty strings have different lengths in the stream, so a null value is still null
    // after reading.
    EXPECT_TRUE(Deserialized(bytes).GetValue().isNull());
}

TEST(GBQTreeTest, StreamFormWritesAttributesByNameAndRoundTrips)
{
    const std::unique_ptr<GBQTree> root = Sample();
    const QByteArray bytes = Serialized(*root);
    // key "root", value "r", 2 attributes, "a" first.
    const QByteArray head = QByteArray("\0\0\0\x08\0r\0o\0o\0t\0\0\0\x02\0r\0\0\0\x02\0\0\0\x02\0a\0\0\0\x02\0" "1", 34);
    // Lengths count bytes, two per character: key 4+8, value 4+2, count 4, name "a" 4+2 and its
    // value 4+2 make 34. The split before "1" in the literal keeps \0 and 1 from being read as one
    // octal escape.
    EXPECT_EQ(bytes.left(34), head);
    const GBQTree copy = Deserialized(bytes);
    EXPECT_TRUE(copy.Equals(*root));
    EXPECT_EQ(Serialized(copy), bytes);
    // Little-endian streams round-trip as well.
    QByteArray little;
    {
        // No version is set on either stream here, so both use the library's default and agree;
        // only the byte order has to be set on both sides.
        QDataStream out(&little, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        root->Serialize(out);
    }
    QDataStream in(little);
    in.setByteOrder(QDataStream::LittleEndian);
    GBQTree read;
    read.Deserialize(in);
    EXPECT_TRUE(read.Equals(root.get()));
}

TEST(GBQTreeTest, DeserializeAddsToWhatTheNodeHas)
{
    GBQTree source(QStringLiteral("k"), QStringLiteral("v"));
    source.SetAttribute(QStringLiteral("shared"), QStringLiteral("new"));
    source.AddChild(QStringLiteral("read"), QString());
    GBQTree node(QStringLiteral("old"), QStringLiteral("old"));
    node.SetAttribute(QStringLiteral("shared"), QStringLiteral("old"));
    node.SetAttribute(QStringLiteral("own"), QStringLiteral("kept"));
    node.AddChild(QStringLiteral("existing"), QString());
    // The key and the shared attribute are replaced, "own" stays because the stream does not
    // mention it, and the child that was read goes behind the existing one.
    node = Deserialized(Serialized(source), node);
    EXPECT_EQ(node.GetKey(), QStringLiteral("k"));
    EXPECT_EQ(node.Attribute(QStringLiteral("shared"), QString()), QStringLiteral("new"));
    EXPECT_EQ(node.Attribute(QStringLiteral("own"), QString()), QStringLiteral("kept"));
    ASSERT_EQ(node.GetChildrenCount(), 2);
    // A null key matches any child, so these two calls give the first and the last child whatever
    // their keys are.
    EXPECT_EQ(node.FirstChildElement(QString())->GetKey(), QStringLiteral("existing"));
    EXPECT_EQ(node.LastChildElement(QString())->GetKey(), QStringLiteral("read"));
}

TEST(GBQTreeTest, DamagedStreamsEndEarlyWithoutHugeAllocations)
{
    const std::unique_ptr<GBQTree> root = Sample();
    const QByteArray bytes = Serialized(*root);
    // Cuts at every length from 0 to one byte short of the whole. Nothing is compared; the check
    // is that each read comes to an end.
    for (int cut = 0; cut < bytes.size(); ++cut)
        Deserialized(bytes.left(cut));   // every prefix reads without fault
    // Counts far above what the bytes can hold.
    const QByteArray huge("\xff\xff\xff\xff\xff\xff\xff\xff\x7f\xff\xff\xff", 12);
    // After two null strings the attribute count says 0x7fffffff, but no bytes follow, so no
    // attribute may be stored.
    EXPECT_EQ(Deserialized(huge).GetAttributesCount(), 0);
    // Here the attribute count is zero and the child count is the huge one, followed by 32 zero
    // bytes, which is two children of 16 bytes each.
    const QByteArray children = QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\0\0\0\0\x7f\xff\xff\xff", 16)
                                + QByteArray(32, '\0');
    // Two empty strings and zero counts per child: 16 bytes, so at most two children.
    EXPECT_LE(Deserialized(children).GetChildrenCount(), 2);
    // Nesting without end stops without exhausting the stack.
    QByteArray deep;
    // Each 16-byte record is a node with null texts, no attributes and one child, so the bytes
    // describe 100000 nested levels.
    for (int i = 0; i < 100000; ++i)
        deep += QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\0\0\0\0\0\0\0\x01", 16);
    const GBQTree nested = Deserialized(deep);
    // Only the top level is checked; how deep the reading goes is left open.
    EXPECT_EQ(nested.GetChildrenCount(), 1);
}

TEST(GBQTreeTest, LookupsByKey)
{
    const std::unique_ptr<GBQTree> root = Sample();
    // Searches the whole tree and gives each node before its descendants, so "inner" stands
    // between "first" and "second".
    EXPECT_EQ(Values(root->ElementsByKey(QStringLiteral("x"))), QStringList({"first", "inner", "second"}));
    // A null key takes every descendant but not the root itself: three children and one
    // grandchild.
    EXPECT_EQ(root->ElementsByKey(QString()).size(), 4);
    // ChildNodes stays with the direct children, so "inner" is missing and 2 are left.
    EXPECT_EQ(root->ChildNodes(QStringLiteral("x")).size(), 2);
    EXPECT_EQ(root->ChildNodes(QString()).size(), 3);
    EXPECT_EQ(root->FirstChildElement(QStringLiteral("x"))->GetValue(), QStringLiteral("first"));
    EXPECT_EQ(root->LastChildElement(QStringLiteral("x"))->GetValue(), QStringLiteral("second"));
    // An empty key works like a null one and matches any child.
    EXPECT_EQ(root->LastChildElement(QLatin1String(""))->GetValue(), QStringLiteral("second"));
    EXPECT_EQ(root->FirstChildElement(QStringLiteral("z")), nullptr);
    EXPECT_TRUE(root->HasChildElement(QStringLiteral("y")));
    EXPECT_FALSE(root->HasChildElement(QStringLiteral("X")));
    EXPECT_EQ(root->Attribute(QStringLiteral("c"), QStringLiteral("fallback")), QStringLiteral("fallback"));
    EXPECT_TRUE(root->HasAttribute(QStringLiteral("a")));

    const GBQTree leaf;
    // Null and empty keys accept any child, so a node without children must still answer with
    // nullptr.
    for (const QString& key : {QString(), QString(QLatin1String("")), QStringLiteral("x")}) {
        EXPECT_EQ(leaf.FirstChildElement(key), nullptr);
        EXPECT_EQ(leaf.LastChildElement(key), nullptr);
        EXPECT_FALSE(leaf.HasChildElement(key));
    }
}

TEST(GBQTreeTest, EqualityLooksAtEveryPart)
{
    const std::unique_ptr<GBQTree> root = Sample();
    std::unique_ptr<GBQTree> other = Sample();
    EXPECT_TRUE(root->Equals(*other));
    other->SetKey(QStringLiteral("Root"));
    EXPECT_FALSE(root->Equals(*other));
    // A fresh sample before each change, so every comparison fails because of one difference only.
    other = Sample();
    other->SetAttribute(QStringLiteral("a"), QStringLiteral("one"));
    EXPECT_FALSE(root->Equals(*other));
    other = Sample();
    // Changes the grandchild's value, which is found only if the comparison goes down through all
    // levels.
    other->ChildNodes(QStringLiteral("x")).first()->ChildNodes(QString()).first()->SetValue(QStringLiteral("Inner"));
    EXPECT_FALSE(root->Equals(other.get()));
    // Has the same key, value, attributes and child contents as the sample, but its children stand
    // as y, x, x instead of x, y, x.
    GBQTree swapped(QStringLiteral("root"), QStringLiteral("r"));
    swapped.SetAttribute(QStringLiteral("a"), QStringLiteral("1"));
    swapped.SetAttribute(QStringLiteral("b"), QStringLiteral("2"));
    swapped.AddChild(QStringLiteral("y"), QString());
    *swapped.AddChild(QStringLiteral("x"), QString()) = *root->ChildNodes(QStringLiteral("x")).first();
    *swapped.AddChild(QStringLiteral("x"), QString()) = *root->ChildNodes(QStringLiteral("x")).last();
    EXPECT_FALSE(root->Equals(swapped));
}

TEST(GBQTreeTest, CopiesAreDeepAndAssignmentFromItselfOrAChildIsSafe)
{
    std::unique_ptr<GBQTree> root = Sample();
    const GBQTree constructed(*root);
    GBQTree assigned;
    // A child that must be gone after the assignment, which replaces the children instead of
    // adding to them.
    assigned.AddChild(QStringLiteral("gone"), QString());
    assigned = *root;
    // The source is destroyed before the comparison, so the copies must own all their nodes.
    root.reset();
    const std::unique_ptr<GBQTree> expected = Sample();
    EXPECT_TRUE(constructed.Equals(*expected));
    EXPECT_TRUE(assigned.Equals(*expected));

    GBQTree& self = assigned;
    assigned = self;
    EXPECT_TRUE(assigned.Equals(*expected));

    // The node's own child and grandchild: they are copied before the old children go.
    GBQTree* first = assigned.ChildNodes(QStringLiteral("x")).first();
    // Copied beforehand because the next assignment deletes the children of assigned, and with
    // them the node that first points to.
    const GBQTree expectedFirst(*first);
    assigned = *first;
    EXPECT_TRUE(assigned.Equals(expectedFirst));
    // assigned is now the former "first" with its single child, so this makes it "inner", which
    // has no children.
    assigned = *assigned.ChildNodes(QString()).first();
    EXPECT_EQ(assigned.GetValue(), QStringLiteral("inner"));
    EXPECT_EQ(assigned.GetChildrenCount(), 0);
}

} // namespace
