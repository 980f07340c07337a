/*
 * Reads and writes components (a class name, a name, properties, children) as a tagged
 * little-endian byte stream that opens with TPF0. The reader works in two ways: readComponent
 * builds a whole StreamComponent tree, while beginComponent, nextProperty, nextItem and their
 * companions let a caller walk the stream piece by piece from one shared position. The writer
 * offers the same two ways and appends to one buffer. Reader calls return false on failure and
 * keep the first error; from nextProperty and nextItem, false can also mean a plain end, so
 * failed() has to tell the two apart. The functions at the end convert ten-byte floats and dates
 * kept as day counts.
 */
#include "common/componentstream.h"

#include "common/textcodec.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace vt {

namespace {

// Value tags of the stream.
enum Tag : uchar {
    // The same zero byte ends lists, collections and property lists, so it cannot stand for a
    // value: readValue reports it as an unknown tag.
    TagNull = 0,
    TagList = 1,
    TagInt8 = 2,
    TagInt16 = 3,
    TagInt32 = 4,
    TagExtended = 5,
    TagString = 6,
    TagIdent = 7,
    TagFalse = 8,
    TagTrue = 9,
    TagBinary = 10,
    TagSet = 11,
    TagLString = 12,
    TagNil = 13,
    TagCollection = 14,
    TagSingle = 15,
    TagCurrency = 16,
    TagDate = 17,
    TagWString = 18,
    TagInt64 = 19,
    TagUtf8String = 20,
    TagDouble = 21,
};

const QByteArray kSignature = QByteArrayLiteral("TPF0");
// Deeper nesting than any file of the program holds; it stops garbage from
// recursing without end.
constexpr int kMaxDepth = 32;

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

} // namespace

// --- values -----------------------------------------------------------------

StreamValue StreamValue::fromInt(qint64 v)
{
    // Only the field that goes with type is filled; the conversions below therefore test type
    // before they read a field.
    StreamValue value;
    value.type = Type::Integer;
    value.integer = v;
    return value;
}

StreamValue StreamValue::fromFloat(double v)
{
    StreamValue value;
    value.type = Type::Float;
    value.number = v;
    return value;
}

StreamValue StreamValue::fromString(const QString &s)
{
    StreamValue value;
    value.type = Type::String;
    value.text = s;
    return value;
}

StreamValue StreamValue::fromIdent(const QString &s)
{
    StreamValue value;
    value.type = Type::Ident;
    value.text = s;
    return value;
}

StreamValue StreamValue::fromBool(bool b)
{
    StreamValue value;
    value.type = Type::Boolean;
    value.boolean = b;
    return value;
}

StreamValue StreamValue::fromStrings(const QStringList &lines)
{
    StreamValue value;
    value.type = Type::List;
    value.list.reserve(size_t(lines.size()));
    for (const QString &line : lines)
        value.list.push_back(fromString(line));
    return value;
}

StreamValue StreamValue::fromCollection(std::vector<StreamProperties> items)
{
    StreamValue value;
    value.type = Type::Collection;
    value.items = std::move(items);
    return value;
}

std::optional<qint32> StreamValue::toInt32() const
{
    // A number out of range gives nothing instead of wrapping: 2147483647 passes, 2147483648 does
    // not.
    if (type != Type::Integer || integer < std::numeric_limits<qint32>::min()
        || integer > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(integer);
}

std::optional<double> StreamValue::toFloat() const
{
    if (type == Type::Float)
        return number;
    // A whole number may be stored under an integer tag, so it counts as a float too. Beyond 2^53
    // the conversion may round.
    if (type == Type::Integer)
        return static_cast<double>(integer);
    return std::nullopt;
}

std::optional<QString> StreamValue::toString() const
{
    if (type != Type::String)
        return std::nullopt;
    return text;
}

std::optional<bool> StreamValue::toBool() const
{
    if (type == Type::Boolean)
        return boolean;
    // The identifiers True and False count as booleans in any letter case; any other identifier
    // gives nothing.
    if (type == Type::Ident && text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (type == Type::Ident && text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

std::optional<QStringList> StreamValue::toStrings() const
{
    if (type != Type::List)
        return std::nullopt;
    QStringList lines;
    // One item that is not a string refuses the whole list. An empty list gives an empty result,
    // which is not the same as nullopt.
    for (const StreamValue &item : list) {
        if (item.type != Type::String)
            return std::nullopt;
        lines << item.text;
    }
    return lines;
}

const StreamValue *findProperty(const StreamProperties &properties, QStringView name)
{
    // The first match wins. The pointer returned leads into the given properties, so it must not
    // outlive them.
    for (const StreamProperty &p : properties) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p.value;
    }
    return nullptr;
}

void addProperty(StreamProperties &properties, const QString &name, StreamValue value)
{
    // Nothing checks for a property of the same name; findProperty would go on returning the
    // earlier one.
    properties.push_back(StreamProperty{name, std::move(value)});
}

void StreamComponent::add(const QString &property, StreamValue value)
{
    addProperty(properties, property, std::move(value));
}

const StreamValue *StreamComponent::find(QStringView property) const
{
    return findProperty(properties, property);
}

// --- reader -----------------------------------------------------------------

ComponentStreamReader::ComponentStreamReader(QByteArrayView data, qint64 BaseOffset)
    : m_data(data)
    , m_base(BaseOffset)
{
}

bool ComponentStreamReader::fail(const QString &what)
{
    // Only the first error is kept, so callers can fail again on the way out without hiding the
    // cause. The offset counts from the caller's base: base 100 and position 4 give 104.
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1 at offset %2").arg(what).arg(m_base + m_pos);
    return false;
}

bool ComponentStreamReader::readBytes(qsizetype count, QByteArrayView &bytes)
{
    // Comparing count with what is left, rather than adding it to m_pos, keeps a huge count from
    // overflowing. On failure the position stays where it was.
    if (count < 0 || count > m_data.size() - m_pos)
        return fail(QStringLiteral("Unexpected end of data"));
    // This is a view, not a copy: it is valid only as long as the data given to the reader.
    bytes = m_data.sliced(m_pos, count);
    m_pos += count;
    return true;
}

template<typename T>
bool ComponentStreamReader::readLE(T &value)
{
    QByteArrayView bytes;
    if (!readBytes(sizeof(T), bytes))
        return false;
    value = qFromLittleEndian<T>(bytes.data());
    return true;
}

bool ComponentStreamReader::readLength(quint32 &length)
{
    if (!readLE(length))
        return false;
    // A false length is stopped here, before anything is sized by it. The length field is already
    // consumed, so the reported offset lies just behind it.
    if (length > quint32(m_data.size() - m_pos))
        return fail(QStringLiteral("Length %1 exceeds the data").arg(length));
    return true;
}

bool ComponentStreamReader::readShortString(QString &text)
{
    quint8 length = 0;
    QByteArrayView bytes;
    if (!readLE(length) || !readBytes(length, bytes))
        return false;
    text = fromWindows1252(bytes.toByteArray());
    return true;
}

bool ComponentStreamReader::readSignature()
{
    // The old error is cleared but the position is kept, so one reader can take components stored
    // one after another.
    m_error.clear();
    QByteArrayView signature;
    if (!readBytes(kSignature.size(), signature))
        return false;
    if (signature != kSignature)
        return fail(QStringLiteral("No component signature"));
    return true;
}

bool ComponentStreamReader::readHeader(QString &className, QString &name, const QString &expectedClass)
{
    if (!readShortString(className) || !readShortString(name))
        return false;
    // An empty expectedClass accepts any class; otherwise letter case does not matter.
    if (!expectedClass.isEmpty() && className.compare(expectedClass, Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("Unexpected class %1").arg(className));
    return true;
}

bool ComponentStreamReader::readComponent(StreamComponent &component, const QString &expectedClass)
{
    // The target is emptied first. After a failure it may hold the part read up to that point.
    component = StreamComponent();
    return readSignature() && readComponentBody(component, expectedClass, 0);
}

bool ComponentStreamReader::beginComponent(QString &className, QString &name, const QString &expectedClass)
{
    return readSignature() && readHeader(className, name, expectedClass);
}

// The name is a view of the raw bytes, still in Windows-1252. After true, the caller must consume
// the property's value before calling again, or the value's bytes would be taken for a name.
bool ComponentStreamReader::nextProperty(QByteArrayView &name)
{
    quint8 length = 0;
    if (!readLE(length) || !readBytes(length, name))
        return false;
    return length > 0; // 0: the byte that ends the list
}

bool ComponentStreamReader::expectByte(quint8 expected, const QString &what)
{
    quint8 next = 0;
    if (!readLE(next))
        return false;
    if (next != expected) {
        // Stepping back makes the error offset point at the byte that did not fit.
        --m_pos;
        return fail(what);
    }
    return true;
}

// Call this once nextProperty has delivered the collection's name. Then call nextItem for each
// item, and nextProperty inside the item until its list ends.
bool ComponentStreamReader::beginCollection()
{
    return expectByte(TagCollection, QStringLiteral("Collection expected"));
}

bool ComponentStreamReader::nextItem()
{
    quint8 next = 0;
    if (!readLE(next))
        return false;
    // The end of the collection: the zero is consumed and no error is set.
    if (next == TagNull)
        return false;
    // An item may carry its order number before its list start.
    if (next == TagInt8 || next == TagInt16 || next == TagInt32) {
        // Going back one byte lets readValue see the tag again and take the number with it. The
        // number is then dropped, and next receives the byte behind it, which must be the list
        // start.
        --m_pos;
        StreamValue order;
        if (!readValue(order, 1) || !readLE(next))
            return false;
    }
    if (next != TagList)
        return fail(QStringLiteral("Collection item expected"));
    return true;
}

// Call this after nextProperty has reached the end of the component's own properties. That call
// took the first zero; this one takes the second, which ends an empty list of children.
bool ComponentStreamReader::endComponent()
{
    return expectByte(0, QStringLiteral("Child components unexpected"));
}

bool ComponentStreamReader::readComponentBody(StreamComponent &component, const QString &expectedClass,
                                              int depth)
{
    // The root has depth 0, so depth 32 is still read and 33 fails.
    if (depth > kMaxDepth)
        return fail(QStringLiteral("Components nested too deeply"));
    if (!readHeader(component.className, component.name, expectedClass))
        return false;
    if (!readProperties(component.properties, depth))
        return false;
    for (;;) {
        quint8 next = 0;
        if (!readLE(next))
            return false;
        if (next == 0)
            return true;
        // A byte other than zero is the length of the child's class name, so it is given back for
        // readHeader to read.
        --m_pos;
        StreamComponent child;
        if (!readComponentBody(child, {}, depth + 1))
            return false;
        component.children.push_back(std::move(child));
    }
}

bool ComponentStreamReader::readProperties(StreamProperties &properties, int depth)
{
    QByteArrayView name;
    while (nextProperty(name)) {
        StreamValue value;
        if (!readValue(value, depth + 1))
            return false;
        properties.push_back(StreamProperty{fromWindows1252(name.toByteArray()), std::move(value)});
    }
    // The loop ends both at the closing zero and on broken data; only the error state tells which
    // it was.
    return !failed();
}

bool ComponentStreamReader::readValue(StreamValue &value, int depth)
{
    // Lists add one level, collections two: for a collection at depth 1, the items' properties are
    // read at depth 2 and their values at depth 3.
    if (depth > kMaxDepth)
        return fail(QStringLiteral("Values nested too deeply"));
    quint8 tag = 0;
    if (!readLE(tag))
        return false;
    switch (tag) {
    case TagInt8: {
        qint8 v = 0;
        value = StreamValue::fromInt(0);
        if (!readLE(v))
            return false;
        // The assignment widens with the sign, so the byte 0xFF becomes -1.
        value.integer = v;
        return true;
    }
    case TagInt16: {
        qint16 v = 0;
        value = StreamValue::fromInt(0);
        if (!readLE(v))
            return false;
        value.integer = v;
        return true;
    }
    case TagInt32: {
        qint32 v = 0;
        value = StreamValue::fromInt(0);
        if (!readLE(v))
            return false;
        value.integer = v;
        return true;
    }
    case TagInt64:
        value = StreamValue::fromInt(0);
        return readLE(value.integer);
    case TagExtended: {
        QByteArrayView bytes;
        if (!readBytes(10, bytes))
            return false;
        std::array<uchar, 10> raw{};
        std::memcpy(raw.data(), bytes.data(), raw.size());
        value = StreamValue::fromFloat(ExtendedToDouble(raw));
        return true;
    }
    case TagSingle: {
        quint32 bits = 0;
        if (!readLE(bits))
            return false;
        float f = 0;
        // The bits are copied as they are; a cast would convert the integer's value instead.
        std::memcpy(&f, &bits, sizeof f);
        value = StreamValue::fromFloat(f);
        return true;
    }
    // A date stays a plain day count here, which DaysToDateTime can convert. The value does not
    // remember that it came from a date tag.
    case TagDouble:
    case TagDate: {
        quint64 bits = 0;
        if (!readLE(bits))
            return false;
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        value = StreamValue::fromFloat(d);
        return true;
    }
    case TagCurrency: {
        qint64 v = 0;
        if (!readLE(v))
            return false;
        // Currency is an integer count of ten-thousandths: 12345 gives 1.2345.
        value = StreamValue::fromFloat(static_cast<double>(v) / 10000.0);
        return true;
    }
    case TagString:
    case TagIdent: {
        QString text;
        if (!readShortString(text))
            return false;
        value = tag == TagString ? StreamValue::fromString(text) : StreamValue::fromIdent(text);
        return true;
    }
    case TagLString:
    case TagUtf8String: {
        quint32 length = 0;
        QByteArrayView bytes;
        if (!readLength(length) || !readBytes(length, bytes))
            return false;
        value = StreamValue::fromString(tag == TagUtf8String ? QString::fromUtf8(bytes)
                                                             : fromWindows1252(bytes.toByteArray()));
        return true;
    }
    case TagWString: {
        quint32 length = 0;
        QByteArrayView bytes;
        if (!readLE(length))
            return false;
        // The length counts 16-bit units. Halving the rest of the data, rather than doubling the
        // length, avoids a 32-bit overflow: with 7 bytes left, at most 3 units are accepted.
        if (length > quint32(m_data.size() - m_pos) / 2)
            return fail(QStringLiteral("Length %1 exceeds the data").arg(length));
        if (!readBytes(qsizetype(length) * 2, bytes))
            return false;
        QString text(qsizetype(length), Qt::Uninitialized);
        for (quint32 i = 0; i < length; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(bytes.data() + 2 * i));
        value = StreamValue::fromString(text);
        return true;
    }
    case TagFalse:
    case TagTrue:
        value = StreamValue::fromBool(tag == TagTrue);
        return true;
    case TagNil:
        value = StreamValue();
        return true;
    case TagBinary: {
        quint32 length = 0;
        QByteArrayView bytes;
        if (!readLength(length) || !readBytes(length, bytes))
            return false;
        value = StreamValue();
        value.type = StreamValue::Type::Binary;
        value.bytes = bytes.toByteArray();
        return true;
    }
    case TagSet: {
        value = StreamValue();
        value.type = StreamValue::Type::Set;
        for (;;) {
            QString name;
            if (!readShortString(name))
                return false;
            // A set has no count; an empty name, which is a single zero length byte, closes it.
            if (name.isEmpty())
                return true;
            value.names << name;
        }
    }
    case TagList: {
        value = StreamValue();
        value.type = StreamValue::Type::List;
        for (;;) {
            if (m_pos >= m_data.size())
                return fail(QStringLiteral("Unexpected end of data"));
            // The next byte is only looked at, because if it is not the end it is the tag that
            // readValue needs for the item.
            if (quint8(m_data[m_pos]) == TagNull) {
                ++m_pos;
                return true;
            }
            StreamValue item;
            if (!readValue(item, depth + 1))
                return false;
            value.list.push_back(std::move(item));
        }
    }
    case TagCollection: {
        value = StreamValue::fromCollection({});
        while (nextItem()) {
            StreamProperties item;
            if (!readProperties(item, depth + 1))
                return false;
            value.items.push_back(std::move(item));
        }
        // nextItem also returns false on broken data, so the collection counts as read only when
        // no error is set.
        return !failed();
    }
    default:
        // The position goes back so that the reported offset is that of the tag itself.
        --m_pos;
        return fail(QStringLiteral("Unknown value tag %1").arg(tag));
    }
}

// --- writer -----------------------------------------------------------------

void ComponentStreamWriter::writeComponent(const StreamComponent &component)
{
    m_data += kSignature;
    writeBody(component);
}

void ComponentStreamWriter::beginComponent(const QString &className, const QString &name)
{
    // Continue with writeProperty or beginCollection and finish with endComponent. The bytes are
    // then the same as writeComponent gives for a component without children.
    m_data += kSignature;
    writeShortString(className);
    writeShortString(name);
}

void ComponentStreamWriter::writeProperty(const QString &name, const StreamValue &value)
{
    // The name must not be empty: its zero length byte would read as the end of the property list.
    writeShortString(name);
    writeValue(value);
}

void ComponentStreamWriter::beginCollection(const QString &name)
{
    // What follows must be beginItem, the item's properties and endItem for each item, then
    // endCollection; nothing here checks that order.
    writeShortString(name);
    m_data.append(char(TagCollection));
}

void ComponentStreamWriter::beginItem()
{
    m_data.append(char(TagList));
}

void ComponentStreamWriter::endItem()
{
    m_data.append('\0');
}

void ComponentStreamWriter::endCollection()
{
    m_data.append('\0');
}

// The end of the properties, and of the (empty) list of child components.
void ComponentStreamWriter::endComponent()
{
    m_data.append('\0').append('\0');
}

// Child components follow their parent's properties without a signature.
void ComponentStreamWriter::writeBody(const StreamComponent &component)
{
    writeShortString(component.className);
    writeShortString(component.name);
    writeProperties(component.properties);
    for (const StreamComponent &child : component.children)
        writeBody(child);
    // This zero ends the children; the one that ends the properties has already come from
    // writeProperties.
    m_data.append('\0');
}

void ComponentStreamWriter::writeProperties(const StreamProperties &properties)
{
    for (const StreamProperty &p : properties) {
        writeShortString(p.name);
        writeValue(p.value);
    }
    m_data.append('\0');
}

void ComponentStreamWriter::writeShortString(const QString &text)
{
    // The length has one byte, so the text is cut to 255 bytes after conversion: a name of 300
    // characters loses its last 45.
    const QByteArray bytes = toWindows1252(text).left(255);
    m_data.append(char(bytes.size()));
    m_data += bytes;
}

void ComponentStreamWriter::writeInt32(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_data.append(bytes, 4);
}

void ComponentStreamWriter::writeValue(const StreamValue &value)
{
    using Type = StreamValue::Type;
    switch (value.type) {
    case Type::Integer: {
        // The shortest form that holds the number is chosen: 127 takes an 8-bit value, 128 a
        // 16-bit one, 32768 a 32-bit one. The reader turns them all into the same Integer type.
        const qint64 v = value.integer;
        if (v >= -128 && v <= 127) {
            m_data.append(char(TagInt8)).append(char(qint8(v)));
        } else if (v >= -32768 && v <= 32767) {
            char bytes[2];
            qToLittleEndian(qint16(v), bytes);
            m_data.append(char(TagInt16)).append(bytes, 2);
        } else if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
            m_data.append(char(TagInt32));
            writeInt32(qint32(v));
        } else {
            char bytes[8];
            qToLittleEndian(v, bytes);
            m_data.append(char(TagInt64)).append(bytes, 8);
        }
        return;
    }
    case Type::Float: {
        // The ten-byte form holds every finite double exactly. Values read as single, double,
        // currency or date are written in this form as well.
        const auto raw = DoubleToExtended(value.number);
        m_data.append(char(TagExtended)).append(reinterpret_cast<const char *>(raw.data()), 10);
        return;
    }
    case Type::String: {
        if (!value.text.isValidUtf16()) {
            // UTF-8 has no form for a lone surrogate: the wide form keeps
            // every code unit as it came.
            m_data.append(char(TagWString));
            // The count is in 16-bit units, not bytes, as the reader expects for this tag.
            writeInt32(qint32(value.text.size()));
            for (QChar c : value.text) {
                char unit[2];
                qToLittleEndian(c.unicode(), unit);
                m_data.append(unit, 2);
            }
        } else if (!isAscii(value.text)) {
            // The length written is that of the UTF-8 bytes, not of the characters: "ä" counts as
            // 2.
            const QByteArray utf8 = value.text.toUtf8();
            m_data.append(char(TagUtf8String));
            writeInt32(qint32(utf8.size()));
            m_data += utf8;
        } else if (value.text.size() <= 255) {
            m_data.append(char(TagString));
            writeShortString(value.text);
        } else {
            // From 256 characters on, the one-byte length no longer suffices, so this form has a
            // four-byte length. The text is ASCII here, so Latin-1 loses nothing.
            m_data.append(char(TagLString));
            writeInt32(qint32(value.text.size()));
            m_data += value.text.toLatin1();
        }
        return;
    }
    case Type::Ident:
        m_data.append(char(TagIdent));
        writeShortString(value.text);
        return;
    case Type::Boolean:
        m_data.append(char(value.boolean ? TagTrue : TagFalse));
        return;
    case Type::Nil:
        m_data.append(char(TagNil));
        return;
    case Type::Binary:
        m_data.append(char(TagBinary));
        writeInt32(qint32(value.bytes.size()));
        m_data += value.bytes;
        return;
    case Type::Set:
        m_data.append(char(TagSet));
        // No name may be empty, since the reader would take it for the end of the set and the
        // names after it for something else.
        for (const QString &name : value.names)
            writeShortString(name);
        m_data.append('\0');
        return;
    case Type::List:
        m_data.append(char(TagList));
        for (const StreamValue &item : value.list)
            writeValue(item);
        m_data.append('\0');
        return;
    case Type::Collection:
        m_data.append(char(TagCollection));
        for (const StreamProperties &item : value.items) {
            // Each item starts with the list tag, and writeProperties closes it. An order number
            // met while reading is not written back.
            m_data.append(char(TagList));
            writeProperties(item);
        }
        m_data.append('\0');
        return;
    }
}

// --- numbers and dates ------------------------------------------------------

std::array<uchar, 10> DoubleToExtended(double value)
{
    std::array<uchar, 10> out{};
    // Taking the sign from signbit rather than from a comparison keeps it for negative zero.
    quint16 signExp = std::signbit(value) ? 0x8000 : 0;
    quint64 mantissa = 0;
    if (std::isnan(value)) {
        signExp |= 0x7fff;
        mantissa = 0xc000000000000000ULL;
    } else if (std::isinf(value)) {
        signExp |= 0x7fff;
        mantissa = 0x8000000000000000ULL;
    } else if (value != 0) {
        int exponent = 0;
        const double fraction = std::frexp(std::fabs(value), &exponent); // in [0.5, 1)
        // The ten-byte form stores the leading 1 bit of the mantissa. For 1.0, frexp gives 0.5 and
        // exponent 1, so the mantissa is 2^63 and the stored exponent 1 + 16382 = 16383.
        mantissa = static_cast<quint64>(std::ldexp(fraction, 64));
        signExp |= quint16(exponent + 16382);
    }
    qToLittleEndian(mantissa, out.data());
    qToLittleEndian(signExp, out.data() + 8);
    return out;
}

double ExtendedToDouble(const std::array<uchar, 10> &bytes)
{
    const quint64 mantissa = qFromLittleEndian<quint64>(bytes.data());
    const quint16 signExp = qFromLittleEndian<quint16>(bytes.data() + 8);
    const bool negative = signExp & 0x8000;
    const int exponent = signExp & 0x7fff;
    double value = 0;
    if (exponent == 0x7fff) {
        // The shift drops the stored leading bit; if nothing remains the value is infinity,
        // otherwise it is not a number.
        value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
    } else {
        // The mantissa is read as a whole number, hence the extra 63: for 1.0 this is 2^63 scaled
        // by 16383 - 16383 - 63 = -63. A mantissa of more than 53 significant bits is rounded, and
        // a value too large for a double becomes infinity.
        value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    }
    return negative ? -value : value;
}

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsecsPerDay = 86400000;
// Beyond year 9999 either way QDate still works, but no file of the program
// holds such dates; treating them as broken keeps garbage out.
constexpr double kMaxDays = 3000000;
} // namespace

double DateTimeToDays(const QDateTime &dateTime)
{
    // An invalid date is stored as 0, which reads back as midnight on 30 December 1899, not as
    // invalid.
    if (!dateTime.isValid())
        return 0;
    const double days = static_cast<double>(kDayZero.daysTo(dateTime.date()));
    const double fraction = static_cast<double>(dateTime.time().msecsSinceStartOfDay()) / kMsecsPerDay;
    // The fraction counts away from zero, so it is subtracted before day zero: 29 December 1899,
    // 06:00, is day -1 and becomes -1.25, not -0.75.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DaysToDateTime(double days)
{
    // ExtendedToDouble can deliver infinity or not-a-number, which must be caught before the
    // rounding to whole numbers below. The result is an invalid QDateTime.
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays)
        return {};
    const double whole = std::trunc(days);
    // The time of day is the size of the fraction, whatever the sign: -1.25 gives day -1 and
    // 06:00. Rounding can fill the whole day: 1.9999999999 gives 86400000 milliseconds, which
    // QTime cannot hold, so it becomes day 2 at midnight.
    qint64 msecs = std::llround(std::fabs(days - whole) * kMsecsPerDay);
    qint64 dayNumber = static_cast<qint64>(whole);
    if (msecs >= kMsecsPerDay) { // rounding reached midnight
        msecs -= kMsecsPerDay;
        dayNumber += days >= 0 ? 1 : -1;
    }
    return QDateTime(kDayZero.addDays(dayNumber), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

} // namespace vt
