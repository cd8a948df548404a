// basicqt/GBQTree.h - a tree of keyed text nodes with attributes and a stream form.
#ifndef BASICQT_GBQTREE_H
#define BASICQT_GBQTREE_H
#include <QDataStream>
#include <QList>
#include <QMap>
#include <QString>

namespace Harbrix {

/// A node owns its children; the pointers handed out stay valid while the owner lives and is
/// not assigned to. An empty key in the lookups matches every node.
class GBQTree
{
public:
    GBQTree();
    GBQTree(const QString& key, const QString& value);
    GBQTree(const GBQTree& other);
    /// Safe when `other` is this node or one of its own descendants.
    GBQTree& operator=(const GBQTree& other);
    virtual ~GBQTree();

    QString GetKey() const { return key; }
    void SetKey(const QString& newKey) { key = newKey; }
    QString GetValue() const { return value; }
    void SetValue(const QString& newValue) { value = newValue; }

    int GetAttributesCount() const { return attributes.size(); }
    int GetChildrenCount() const { return children.size(); }
    bool HasAttribute(const QString& name) const { return attributes.contains(name); }
    QString Attribute(const QString& name, const QString& fallback) const { return attributes.value(name, fallback); }
    void SetAttribute(const QString& name, const QString& newValue) { attributes.insert(name, newValue); }

    GBQTree* AddChild(const QString& childKey, const QString& childValue);

    QList<GBQTree*> ChildNodes(const QString& childKey) const;
    const GBQTree* FirstChildElement(const QString& childKey) const;
    const GBQTree* LastChildElement(const QString& childKey) const;
    bool HasChildElement(const QString& childKey) const { return FirstChildElement(childKey) != nullptr; }
    /// All descendants with the key, a child before its own descendants.
    QList<const GBQTree*> ElementsByKey(const QString& childKey) const;

    bool Equals(const GBQTree& other) const;
    bool Equals(const GBQTree* other) const { return Equals(*other); }

    void Serialize(QDataStream& stream) const;
    /// Reads key and value over the node's own, adds the attributes and appends the children.
    /// Counts from a damaged stream are bounded by the bytes left in it, and reading stops once
    /// the stream fails or nests deeper than any tree this class writes in practice.
    void Deserialize(QDataStream& stream);

private:
    void DeleteChildren();
    void Deserialize(QDataStream& stream, int depth);
    void CollectByKey(const QString& childKey, QList<const GBQTree*>& found) const;

    QString key;
    QString value;
    QList<GBQTree*> children;
    QMap<QString, QString> attributes;
};

} // namespace Harbrix

#endif // BASICQT_GBQTREE_H
