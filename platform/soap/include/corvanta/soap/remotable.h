#pragma once

#include <corvanta/soap/types.h>

#include <QByteArray>
#include <QDateTime>
#include <QVariant>

#include <memory>
#include <variant>
#include <vector>

namespace corvanta::soap {

class RemotableArray;
//! Arrays are shared between holders, never copied.
using RemotableArrayPtr = std::shared_ptr<RemotableArray>;

//! An anyType value of an XML Schema simple type that no Qt type holds exactly (xs:decimal, xs:date,
//! xs:duration, a dateTime finer than the millisecond...): the type's name in the XML Schema namespace
//! ("decimal") and the value's text.
struct XSValue {
    QString type;
    QString text;
    friend bool operator==(const XSValue&, const XSValue&) = default;
};

//! An anyType value that is a contract: its class is registered, and xsi:type names it on the wire.
using RemotablePtr = std::shared_ptr<Remotable>;

namespace detail {
// anyType values are boxed: held inline, a QVariant would make every field's slot larger.
using VariantBox = std::shared_ptr<const QVariant>;
using Value = std::variant<std::monostate, QString, qint32, qint64, double, bool, Remotable*,
                           RemotableArrayPtr, VariantBox, QByteArray>;
} // namespace detail

//! The remotable base: an object of a remotable class with one value per field. It owns the objects held
//! in its object fields and in its arrays of objects, and frees them when it is destroyed.
class Remotable {
public:
    //! An object of cls with every field at its type's default and no field specified.
    explicit Remotable(const RemotableClass* cls);
    Remotable(const Remotable&) = delete;
    Remotable& operator=(const Remotable&) = delete;
    //! Frees, in this order: the items of each array of objects (slot cleared first, so a shared array frees
    //! each item once), then each object field.
    virtual ~Remotable();

    //! The object's class.
    const RemotableClass* remotableClass() const { return m_class; }
    //! The number of fields of its class.
    int fieldCount() const { return m_count; }
    //! The index of a field by name; throws SoapError when the class has no such field.
    int field(QStringView name) const;

    //! True once the field was set through a setter.
    bool isSpecified(int field) const;
    //! Whether the field is written: its specified flag, or always for classes without specified flags.
    bool isStored(int field) const;
    //! True when the field holds nil: set so through setNil(), or an object or array field set to null.
    bool isNil(int field) const;
    //! Marks a nillable field specified and nil (written as xsi:nil); a value the field held is dropped and
    //! an object it held is freed. Throws SoapError for a field that is not nillable.
    void setNil(int field);

    // Getters and setters throw SoapError on a field of another kind; setters mark the field specified.
    //! The value of a text field.
    QString text(int field) const;
    //! Copies the text into the field.
    void setText(int field, const QString& value);
    //! The value of an int field.
    qint32 integer(int field) const;
    //! Sets an int field.
    void setInteger(int field, qint32 value);
    //! The value of a long field.
    qint64 longInteger(int field) const;
    //! Sets a long field.
    void setLongInteger(int field, qint64 value);
    //! The value of a double field.
    double doubleValue(int field) const;
    //! Sets a double field.
    void setDouble(int field, double value);
    //! The value of a boolean field.
    bool boolean(int field) const;
    //! Sets a boolean field.
    void setBoolean(int field, bool value);
    //! The ordinal of an enumeration field.
    int enumeration(int field) const;
    //! Sets an enumeration field by ordinal; throws SoapError outside the enumeration.
    void setEnumeration(int field, int ordinal);
    //! The member name of an enumeration field's value.
    QString enumerationName(int field) const;
    //! The value of an anyType field.
    QVariant variant(int field) const;
    //! Sets an anyType field.
    void setVariant(int field, const QVariant& value);
    //! The object held by an object field (contract, decimal or date-time), still owned by this object.
    Remotable* object(int field) const;
    //! Stores the object, which this object owns from then on; the object held before is not freed here
    //! but handed back to the caller. Throws SoapError when the object's class does not fit the field.
    std::unique_ptr<Remotable> setObject(int field, std::unique_ptr<Remotable> value);
    //! The bytes of a byte-stream field.
    QByteArray bytes(int field) const;
    //! Sets a byte-stream field (sent as base64).
    void setBytes(int field, const QByteArray& value);
    //! The array held by an array field (shared), or null.
    RemotableArrayPtr array(int field) const;
    //! Shares the array (not copied); throws SoapError when the array's type does not fit the field.
    void setArray(int field, RemotableArrayPtr value);

private:
    using Slot = detail::Value;
    enum State : quint8 { Specified = 1, Nil = 2 };
    const Slot& slot(int field, ValueKind kind) const;
    Slot& slotForSet(int field, ValueKind kind);

    // Arrays rather than vectors: a page holds many small objects (a decimal is one), each pays for these.
    const RemotableClass* m_class;
    std::unique_ptr<Slot[]> m_slots;
    // Each field's State bits, kept apart from the values, which they would pad to a larger size.
    std::unique_ptr<quint8[]> m_state;
    int m_count = 0;
};

//! An array shared by the objects that hold it. Object items are owned through the array's holders; items
//! still in the array when it is released are freed with it.
class RemotableArray {
public:
    //! A new array of type with size default items.
    static RemotableArrayPtr create(const ArrayType* type, int size = 0);
    //! Prefer create(); arrays are meant to be shared.
    explicit RemotableArray(const ArrayType* type, int size = 0);
    RemotableArray(const RemotableArray&) = delete;
    RemotableArray& operator=(const RemotableArray&) = delete;
    //! Frees the objects still in its slots.
    ~RemotableArray();

    //! The array's type.
    const ArrayType* type() const { return m_type; }
    //! The number of items.
    int size() const { return int(m_items.size()); }
    //! Grows with default items or shrinks, freeing the objects of removed slots.
    void resize(int size);

    // Item access throws SoapError on items of another kind or an index out of range.
    //! A text item.
    QString text(int index) const;
    //! Sets a text item.
    void setText(int index, const QString& value);
    //! An int item.
    qint32 integer(int index) const;
    //! Sets an int item.
    void setInteger(int index, qint32 value);
    //! The ordinal of an enumeration item.
    int enumeration(int index) const;
    //! Sets an enumeration item; throws SoapError outside the enumeration.
    void setEnumeration(int index, int ordinal);
    //! An anyType item.
    QVariant variant(int index) const;
    //! Sets an anyType item.
    void setVariant(int index, const QVariant& value);
    //! The object in a slot (still in the array), or nullptr.
    Remotable* object(int index) const;
    //! Stores an object in a slot; the previous one is handed back to the caller.
    std::unique_ptr<Remotable> setObject(int index, std::unique_ptr<Remotable> value);
    //! Clears the slot and hands its object to the caller.
    std::unique_ptr<Remotable> takeObject(int index);
    //! The bytes of a byte stream; throws SoapError for other arrays.
    QByteArray bytes() const;
    //! Sets the bytes of a byte stream.
    void setBytes(const QByteArray& value);
    //! True for a nil item: set so through setNil(), or an empty object slot.
    bool isNil(int index) const;
    //! Makes an item nil (written as xsi:nil); an object in the slot is freed.
    void setNil(int index);

private:
    const detail::Value& item(int index, ValueKind kind) const;
    detail::Value& itemForSet(int index, ValueKind kind);

    const ArrayType* m_type;
    ValueKind m_itemKind;
    std::vector<detail::Value> m_items;
    std::vector<char> m_nil;
    QByteArray m_bytes;
};

//! The runtime's decimal value: an XML Schema decimal kept exactly as its canonical text.
class XSDecimal : public Remotable {
public:
    //! Zero.
    XSDecimal();
    //! The value of an XML Schema decimal text ("-12.50"); throws SoapError on anything else.
    explicit XSDecimal(const QString& text);
    //! The runtime's class of decimals.
    static const RemotableClass* staticClass();
    //! Canonical text: no leading zeros, no trailing fraction zeros, no "+", "0" for zero.
    QString text() const { return m_text; }
    //! Sets the value from an XML Schema decimal text; throws SoapError (keeping the value) otherwise.
    void setText(const QString& text);
    //! The nearest double.
    double toDouble() const;

private:
    QString m_text;
};

//! The runtime's date-time value: an XML Schema dateTime of years 1 to 9999 with 100 ns precision and its
//! zone as written: none, "Z" or an offset.
class XSDateTime : public Remotable {
public:
    //! How the zone of a value was given.
    enum class Zone { None, Utc, Offset };
    //! Ticks of 100 ns in a day.
    static constexpr qint64 ticksPerDay = 864'000'000'000;

    //! An invalid (unset) date-time.
    XSDateTime();
    //! The given date-time; its time zone decides the zone written.
    explicit XSDateTime(const QDateTime& value);
    //! The runtime's class of date-times.
    static const RemotableClass* staticClass();
    //! True once a value was set.
    bool isValid() const { return m_date.isValid(); }
    //! The value to the millisecond, in its zone (local time for a value without zone).
    QDateTime dateTime() const;
    //! Sets the value to the millisecond; UTC gives "Z", an offset or a time zone gives an offset, local time
    //! no zone. Throws SoapError outside years 1 to 9999.
    void setDateTime(const QDateTime& value);
    //! Sets the value from its parts; ticks are 100 ns since midnight. Throws SoapError when out of range.
    void setValue(QDate date, qint64 ticksOfDay, Zone zone = Zone::None, int offsetSeconds = 0);
    //! The date.
    QDate date() const { return m_date; }
    //! 100 ns ticks since midnight.
    qint64 ticksOfDay() const { return m_ticks; }
    //! The zone as given.
    Zone zone() const { return m_zone; }
    //! The offset from UTC in seconds when zone() is Offset (0 otherwise).
    int offsetSeconds() const { return m_offset; }
    //! The XML Schema text as the services write it: "2024-03-01T08:30:00", the fraction to 100 ns without
    //! trailing zeros, then "Z" or an offset when the value has a zone; empty when unset.
    QString text() const;
    //! Parses an XML Schema dateTime text; digits past the seventh of a fraction are dropped (never rounded
    //! into the next second). Throws SoapError, keeping the value, when it is not one of years 1 to 9999.
    void setText(const QString& text);

private:
    QDate m_date;
    qint64 m_ticks = 0;
    Zone m_zone = Zone::None;
    int m_offset = 0;
};

} // namespace corvanta::soap

Q_DECLARE_METATYPE(corvanta::soap::XSValue)
Q_DECLARE_METATYPE(corvanta::soap::RemotablePtr)
