#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace vt {

// The binary component stream ("TPF0" files: projects, link-checker results,
// ranking missions). A file holds components one after another; each is the
// signature "TPF0", its class name, its component name, its properties (name
// + tagged value, nested names joined with dots), a 0 byte, its child
// components and another 0 byte.
//
// The reader builds a plain tree of what the file holds and checks every
// length and count against the bytes that are left; the callers map the tree
// onto their own classes and refuse what they do not expect. A caller whose
// components can be large reads them piece by piece instead, straight into
// its own records, and writes them so too.

struct StreamProperty;
using StreamProperties = std::vector<StreamProperty>;

struct StreamValue {
    enum class Type { Integer, Float, String, Ident, Boolean, Nil, Binary, Set, List, Collection };

    Type type = Type::Nil;
    qint64 integer = 0;
    double number = 0;
    bool boolean = false;
    QString text;                        // String, Ident
    QByteArray bytes;                    // Binary
    QStringList names;                   // Set
    std::vector<StreamValue> list;       // List
    std::vector<StreamProperties> items; // Collection: the properties of each item

    static StreamValue fromInt(qint64 v);
    static StreamValue fromFloat(double v);
    static StreamValue fromString(const QString &s);
    static StreamValue fromIdent(const QString &s);
    static StreamValue fromBool(bool b);
    static StreamValue fromStrings(const QStringList &lines); // a list of strings (string lists)
    static StreamValue fromCollection(std::vector<StreamProperties> items);

    // Typed views; nullopt when the value is of another kind.
    std::optional<qint32> toInt32() const;  // an integer that fits 32 bits
    std::optional<double> toFloat() const;  // a float or an integer
    std::optional<QString> toString() const;
    std::optional<bool> toBool() const;     // also the identifiers True/False
    std::optional<QStringList> toStrings() const; // a list that holds only strings
};

struct StreamProperty {
    QString name;
    StreamValue value;
};

struct StreamComponent {
    QString className;
    QString name;
    StreamProperties properties;
    std::vector<StreamComponent> children;

    void add(const QString &property, StreamValue value);
    const StreamValue *find(QStringView property) const;
};

const StreamValue *findProperty(const StreamProperties &properties, QStringView name);
void addProperty(StreamProperties &properties, const QString &name, StreamValue value);

class ComponentStreamReader
{
public:
    // BaseOffset: where data begins in its file, for the offsets of errors.
    explicit ComponentStreamReader(QByteArrayView data, qint64 BaseOffset = 0);

    bool atEnd() const { return m_pos >= m_data.size(); }
    qsizetype position() const { return m_pos; }

    // Reads the next component. With a non-empty expectedClass any other class
    // is refused. On failure the position is undefined and errorString() says
    // what was wrong and where.
    bool readComponent(StreamComponent &component, const QString &expectedClass = {});
    QString errorString() const { return m_error; }

    // Piece by piece: beginComponent; then, as long as nextProperty finds
    // one, either readValue, or for a collection beginCollection and, for
    // each item nextItem finds, the item's properties in the same way; at
    // last endComponent, which accepts no child components. A false from
    // nextProperty or nextItem is the end of the list unless failed().
    bool beginComponent(QString &className, QString &name, const QString &expectedClass = {});
    // The name is a view into the data, as the file spells it.
    bool nextProperty(QByteArrayView &name);
    bool readValue(StreamValue &value) { return readValue(value, 1); }
    bool beginCollection();
    bool nextItem();
    bool endComponent();
    bool failed() const { return !m_error.isEmpty(); }

private:
    bool readSignature();
    // Reads one byte that must be `expected`; anything else fails with what.
    bool expectByte(quint8 expected, const QString &what);
    bool readHeader(QString &className, QString &name, const QString &expectedClass);
    bool readComponentBody(StreamComponent &component, const QString &expectedClass, int depth);
    bool readProperties(StreamProperties &properties, int depth);
    bool readValue(StreamValue &value, int depth);
    bool readShortString(QString &text);
    bool readBytes(qsizetype count, QByteArrayView &bytes);
    bool readLength(quint32 &length);
    template<typename T> bool readLE(T &value);
    bool fail(const QString &what);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    qint64 m_base = 0;
    QString m_error;
};

class ComponentStreamWriter
{
public:
    void writeComponent(const StreamComponent &component);
    const QByteArray &data() const { return m_data; }

    // Piece by piece, as the reader reads: beginComponent, the properties
    // (writeProperty, or beginCollection, and for each item beginItem, its
    // properties and endItem, then endCollection), endComponent.
    void beginComponent(const QString &className, const QString &name = {});
    void writeProperty(const QString &name, const StreamValue &value);
    void beginCollection(const QString &name);
    void beginItem();
    void endItem();
    void endCollection();
    void endComponent();

private:
    void writeBody(const StreamComponent &component);
    void writeProperties(const StreamProperties &properties);
    void writeValue(const StreamValue &value);
    void writeShortString(const QString &text);
    void writeInt32(qint32 value);

    QByteArray m_data;
};

// The 80-bit extended floating-point format (little-endian: 64-bit mantissa
// with explicit integer bit, then sign and 15-bit exponent).
std::array<uchar, 10> DoubleToExtended(double value);
double ExtendedToDouble(const std::array<uchar, 10> &bytes);

// Date and time as days since 30 December 1899; the fraction is the time of
// day (for days before that date too). An invalid QDateTime converts to 0;
// values out of range convert to an invalid QDateTime.
double DateTimeToDays(const QDateTime &dateTime);
QDateTime DaysToDateTime(double days);

} // namespace vt
