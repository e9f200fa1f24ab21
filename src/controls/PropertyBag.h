#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace mipo::controls {

// The design-time values a window keeps for its controls. Keys ignore letter
// case. A value equal to its default is not stored, and a key that is missing
// reads as the default the reader gives, so a 0 or False that was saved comes
// back as 0 or False, and an object default stands for "nothing".
class PropertyBag {
public:
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = 0);
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = 0) const;

    bool contains(const QString& name) const;
    void remove(const QString& name);
    QStringList keys() const;
    int size() const { return values_.size(); }

private:
    static bool sameAsDefault(const QVariant& value, const QVariant& defaultValue);

    QHash<QString, std::pair<QString, QVariant>> values_; // lower-case key -> (key as written, value)
};

} // namespace mipo::controls
