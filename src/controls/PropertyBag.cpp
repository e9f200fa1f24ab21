/*
 * Stores property values under lower-cased names while keeping each name as written, and drops any
 * write that equals its default, so reads fall back to the caller's default. sameAsDefault decides
 * that equality: numbers compare by value across types, a numeric zero default matches only an
 * empty object, and anything else compares as QVariants.
 */
#include "controls/PropertyBag.h"

#include "controls/StdPicture.h"

namespace mipo::controls {

namespace {

bool isNumber(const QVariant& v)
{
    // Bool counts as a number, so false against the default 0 is not stored, and true matches a
    // default of 1.
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char: return true;
    default: return false;
    }
}

bool isEmptyObject(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    // A font or picture that tests false is "nothing".
    if (v.metaType() == QMetaType::fromType<StdFont>())
        return !v.value<StdFont>();
    if (v.metaType() == QMetaType::fromType<PictureRef>())
        return !v.value<PictureRef>();
    return false;
}

} // namespace

bool PropertyBag::sameAsDefault(const QVariant& value, const QVariant& defaultValue)
{
    // Int 1 and Double 1.0 match, so no value is stored.
    if (isNumber(value) && isNumber(defaultValue))
        return value.toDouble() == defaultValue.toDouble();
    if (isNumber(defaultValue) && defaultValue.toDouble() == 0)
        return isEmptyObject(value); // objects against the default 0: only "nothing" matches
    return value == defaultValue;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    const QString key = name.toLower();
    if (sameAsDefault(value, defaultValue)) {
        values_.remove(key);
        return;
    }
    // insert replaces an existing entry, and the spelling of the latest write becomes the name
    // keys() returns.
    values_.insert(key, {name, value});
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    const auto it = values_.constFind(name.toLower());
    return it == values_.constEnd() ? defaultValue : it->second;
}

bool PropertyBag::contains(const QString& name) const
{
    return values_.contains(name.toLower());
}

void PropertyBag::remove(const QString& name)
{
    values_.remove(name.toLower());
}

QStringList PropertyBag::keys() const
{
    QStringList result;
    for (const auto& entry : values_)
        result << entry.first;
    // Sorted ignoring case, on the names as written, not on the lower-cased keys.
    result.sort(Qt::CaseInsensitive);
    return result;
}

} // namespace mipo::controls
