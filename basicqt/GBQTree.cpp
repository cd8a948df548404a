// basicqt/GBQTree.cpp - the key/value tree.
#include "GBQTree.h"

#include <QIODevice>

namespace Harbrix {

namespace {

// The smallest stream forms: an attribute is two strings of at least their 4-byte count; a
// node is two strings and two counts.
const qint64 kMinAttributeBytes = 8;
// Four 4-byte fields make 16, so 100 bytes left can hold at most 6 child nodes.
const qint64 kMinNodeBytes = 16;
// Each level costs a stack frame; a damaged stream of nested empty nodes must not exhaust it.
const int kMaxDepth = 1000;

/// The count, bounded by how many items of that size the bytes left in the stream can hold.
qint32 BoundedCount(QDataStream& stream, qint32 count, qint64 itemBytes)
{
    // A negative count, possible in a damaged stream, is treated as none.
    if (count <= 0 || stream.status() != QDataStream::Ok)
        return 0;
    if (QIODevice* device = stream.device()) {
        const qint64 fit = device->bytesAvailable() / itemBytes;
        // With 40 bytes left, a claimed million attributes is cut to 5. A sequential device
        // reports only what has arrived so far, so its count is not cut and the readers' status
        // checks end the loop instead. The cast cannot overflow because `fit` is below `count`.
        if (!device->isSequential() && fit < count)
            return qint32(fit);
    }
    return count;
}

} // namespace

GBQTree::GBQTree() = default;

GBQTree::GBQTree(const QString& key, const QString& value) : key(key), value(value) {}

// The copy is deep: each child is cloned through this same constructor, so the two trees share no
// nodes.
GBQTree::GBQTree(const GBQTree& other) : key(other.key), value(other.value), attributes(other.attributes)
{
    for (const GBQTree* child : other.children)
        children.append(new GBQTree(*child));
}

GBQTree& GBQTree::operator=(const GBQTree& other)
{
    if (&other == this)
        return *this;
    // `other` may be one of the children about to be deleted: copy everything first.
    GBQTree copy(other);
    DeleteChildren();
    key = copy.key;
    value = copy.value;
    attributes = copy.attributes;
    // The children are already deleted, so `copy` receives an empty list and its destructor frees
    // nothing that this node now owns.
    children.swap(copy.children);
    return *this;
}

GBQTree::~GBQTree()
{
    DeleteChildren();
}

void GBQTree::DeleteChildren()
{
    // The member list is emptied before the nodes go, so it never holds pointers to deleted
    // children.
    const QList<GBQTree*> old = children;
    children.clear();
    qDeleteAll(old);
}

// The node keeps ownership of the returned child, so callers must not delete it. Keys may repeat;
// nothing is replaced.
GBQTree* GBQTree::AddChild(const QString& childKey, const QString& childValue)
{
    GBQTree* child = new GBQTree(childKey, childValue);
    children.append(child);
    return child;
}

QList<GBQTree*> GBQTree::ChildNodes(const QString& childKey) const
{
    // The returned list is a copy, so changing it leaves the tree alone, but its pointers lead to
    // the real nodes.
    if (childKey.isEmpty())
        return children;
    QList<GBQTree*> found;
    for (GBQTree* child : children)
        if (child->key == childKey)
            found.append(child);
    return found;
}

const GBQTree* GBQTree::FirstChildElement(const QString& childKey) const
{
    for (const GBQTree* child : children)
        if (childKey.isEmpty() || child->key == childKey)
            return child;
    return nullptr;
}

const GBQTree* GBQTree::LastChildElement(const QString& childKey) const
{
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (childKey.isEmpty() || (*it)->key == childKey)
            return *it;
    return nullptr;
}

QList<const GBQTree*> GBQTree::ElementsByKey(const QString& childKey) const
{
    QList<const GBQTree*> found;
    CollectByKey(childKey, found);
    return found;
}

void GBQTree::CollectByKey(const QString& childKey, QList<const GBQTree*>& found) const
{
    // The search goes on below a matching node. With children a(b(a)) and a second a, looking for
    // "a" finds the outer a, the one inside b, then the second a. The starting node itself is not
    // tested.
    for (const GBQTree* child : children) {
        if (childKey.isEmpty() || child->key == childKey)
            found.append(child);
        child->CollectByKey(childKey, found);
    }
}

bool GBQTree::Equals(const GBQTree& other) const
{
    if (key != other.key || value != other.value || attributes.size() != other.attributes.size())
        return false;
    // The sizes are equal by now, so finding each of this node's attributes in `other` proves that
    // neither has extras.
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        auto match = other.attributes.constFind(it.key());
        if (match == other.attributes.cend() || match.value() != it.value())
            return false;
    }
    if (children.size() != other.children.size())
        return false;
    // Children are compared by position: the same nodes in another order make the trees unequal.
    for (int i = 0; i < children.size(); ++i)
        if (!children[i]->Equals(*other.children[i]))
            return false;
    return true;
}

void GBQTree::Serialize(QDataStream& stream) const
{
    // `Deserialize` reads the fields in exactly this order, so both must change together. A node
    // with key "a", an empty value and nothing else takes 6 + 4 + 4 + 4 = 18 bytes.
    stream << key << value << qint32(attributes.size());
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        stream << it.key() << it.value();
    stream << qint32(children.size());
    for (const GBQTree* child : children)
        child->Serialize(stream);
}

void GBQTree::Deserialize(QDataStream& stream)
{
    Deserialize(stream, 0);
}

void GBQTree::Deserialize(QDataStream& stream, int depth)
{
    qint32 count = 0;
    stream >> key >> value >> count;
    count = BoundedCount(stream, count, kMinAttributeBytes);
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString name, text;
        stream >> name >> text;
        // The status is tested again after reading, so a pair cut off by the end of the stream is
        // not stored. A repeated name overwrites the earlier value.
        if (stream.status() == QDataStream::Ok)
            attributes.insert(name, text);
    }
    count = 0;
    stream >> count;
    // The root is depth 0, so a node at depth 1000 is still accepted as long as it has no
    // children. Otherwise the error status stops the loops of all the callers above.
    if (depth >= kMaxDepth) {
        if (count > 0)
            stream.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    count = BoundedCount(stream, count, kMinNodeBytes);
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        GBQTree* child = new GBQTree;
        // Appending before reading gives the child an owner even if its data breaks off. A failed
        // read therefore leaves a partial tree, and only the stream's status tells the caller so.
        children.append(child);
        child->Deserialize(stream, depth + 1);
    }
}

} // namespace Harbrix
