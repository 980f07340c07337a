/*
 * Checks the writer and reader of component streams against bytes put together by hand, against
 * each other and against damaged input, then the two number conversions for 10-byte floats and day
 * counts. goldenFixture and goldenComponent describe the same component, once as bytes and once as
 * objects, so a change to one needs the same change in the other. The two expectSame functions
 * call each other to walk down nested values and name the place of a difference. Each test builds
 * its own writers and readers, so the tests share no state and can run in any order.
 */
#include "common/componentstream.h"

#include "support/bytefixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vt;

namespace {

using test::bytes;
using test::shortString;

// A small component written byte by byte from the format: signature, class,
// empty name, then one property of each kind the program writes.
QByteArray goldenFixture()
{
    // After a property's name comes one byte for the kind of value, then the value itself. Numbers
    // have their lowest byte first: 2c 01 is 0x012c, or 300.
    QByteArray f = "TPF0" + shortString("TSample") + shortString("");
    f += shortString("Flag") + bytes({9});
    f += shortString("Off") + bytes({8});
    f += shortString("Small") + bytes({2, 0xfb});                   // -5
    f += shortString("Mid") + bytes({3, 0x2c, 0x01});               // 300
    f += shortString("Big") + bytes({4, 0x70, 0x11, 0x01, 0x00});   // 70000
    f += shortString("Text") + bytes({6}) + shortString("abc");
    // The 2 is a four-byte count of UTF-8 bytes, not of characters. Even this short text takes the
    // long form, since it is not plain ASCII.
    f += shortString("Umlaut") + bytes({20, 2, 0, 0, 0, 0xc3, 0xa4}); // "ä" in UTF-8
    // The first eight bytes are the mantissa, c0 at the top standing for binary 1.1, and 3fff is
    // the exponent 0 with its bias of 16383: 1.5 times 1.
    f += shortString("Opts.When") + bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xc0, 0xff, 0x3f}); // 1.5
    // A list has no count: values follow the opening 1, each with its own kind byte, until a 0
    // closes it.
    f += shortString("Lines") + bytes({1, 6}) + shortString("a") + bytes({6}) + shortString("b") + bytes({0});
    // Within the collection (14) a 1 opens an item. Of the two zeros at the end, the first closes
    // the item's properties and the second the collection.
    f += shortString("Items") + bytes({14, 1}) + shortString("Name") + bytes({6}) + shortString("x")
         + bytes({0, 0});
    // The first zero ends the component's properties, the second its list of children, which is
    // empty here.
    f += bytes({0, 0});
    return f;
}

// The properties must be added in the order of the fixture, because the written stream is compared
// byte for byte and the read one index by index.
StreamComponent goldenComponent()
{
    StreamComponent c;
    c.className = QStringLiteral("TSample");
    c.add(QStringLiteral("Flag"), StreamValue::fromBool(true));
    c.add(QStringLiteral("Off"), StreamValue::fromBool(false));
    c.add(QStringLiteral("Small"), StreamValue::fromInt(-5));
    c.add(QStringLiteral("Mid"), StreamValue::fromInt(300));
    c.add(QStringLiteral("Big"), StreamValue::fromInt(70000));
    c.add(QStringLiteral("Text"), StreamValue::fromString(QStringLiteral("abc")));
    c.add(QStringLiteral("Umlaut"), StreamValue::fromString(QStringLiteral("ä")));
    c.add(QStringLiteral("Opts.When"), StreamValue::fromFloat(1.5));
    c.add(QStringLiteral("Lines"), StreamValue::fromStrings({QStringLiteral("a"), QStringLiteral("b")}));
    StreamProperties item;
    addProperty(item, QStringLiteral("Name"), StreamValue::fromString(QStringLiteral("x")));
    c.add(QStringLiteral("Items"), StreamValue::fromCollection({item}));
    return c;
}

// Declared ahead because a value can hold items with properties, and properties hold values, so
// each function needs the other.
void expectSameValue(const StreamValue &a, const StreamValue &b, const QString &where);

// The size check has to be an ASSERT: it leaves this function before the loop could index past the
// shorter list. The caller carries on with its other comparisons. The growing path names the spot,
// as in "golden/Items{0}/Name".
void expectSameProperties(const StreamProperties &a, const StreamProperties &b, const QString &where)
{
    ASSERT_EQ(a.size(), b.size()) << where.toStdString();
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name) << where.toStdString();
        expectSameValue(a[i].value, b[i].value, where + QLatin1Char('/') + a[i].name);
    }
}

// Compares the fields that do not belong to the value's type as well, so the reader must leave
// them as the building functions do. Numbers are compared exactly; a NaN would therefore never
// match itself.
void expectSameValue(const StreamValue &a, const StreamValue &b, const QString &where)
{
    const std::string at = where.toStdString();
    ASSERT_EQ(int(a.type), int(b.type)) << at;
    EXPECT_EQ(a.integer, b.integer) << at;
    EXPECT_EQ(a.number, b.number) << at;
    EXPECT_EQ(a.boolean, b.boolean) << at;
    EXPECT_EQ(a.text, b.text) << at;
    EXPECT_EQ(a.bytes, b.bytes) << at;
    EXPECT_EQ(a.names, b.names) << at;
    ASSERT_EQ(a.list.size(), b.list.size()) << at;
    for (size_t i = 0; i < a.list.size(); ++i)
        expectSameValue(a.list[i], b.list[i], where + QStringLiteral("[%1]").arg(i));
    ASSERT_EQ(a.items.size(), b.items.size()) << at;
    for (size_t i = 0; i < a.items.size(); ++i)
        expectSameProperties(a.items[i], b.items[i], where + QStringLiteral("{%1}").arg(i));
}

} // namespace

TEST(ComponentStream, GoldenBytesWrittenAndRead)
{
    // Hex with spaces makes a failure show which byte differs.
    ComponentStreamWriter writer;
    writer.writeComponent(goldenComponent());
    EXPECT_EQ(writer.data().toHex(' '), goldenFixture().toHex(' '));

    const QByteArray fixture = goldenFixture();
    ComponentStreamReader reader(fixture);
    StreamComponent read;
    ASSERT_TRUE(reader.readComponent(read, QStringLiteral("TSample"))) << reader.errorString().toStdString();
    // Reading must also have used up the two closing zeros, or a component that follows would
    // start at the wrong byte.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(read.className, QStringLiteral("TSample"));
    EXPECT_TRUE(read.name.isEmpty());
    expectSameProperties(read.properties, goldenComponent().properties, QStringLiteral("golden"));
}

TEST(ComponentStream, RoundTripOfEveryKind)
{
    StreamComponent c;
    c.className = QStringLiteral("TAll");
    c.name = QStringLiteral("Named");
    // Values on both sides of each limit where one, two or four bytes stop being enough: 127 fits
    // one signed byte, 128 needs two. The last two go beyond 32 bits.
    const qint64 integers[] = {0, 127, -128, 128, -129, 32767, -32768, 32768, -32769,
                               2147483647LL, -2147483647LL - 1, 2147483648LL, -9000000000LL};
    // The minus sign becomes "m", so -128 is named Im128 and stays distinct from I128.
    for (qint64 v : integers)
        c.add(QStringLiteral("I%1").arg(v).replace(QLatin1Char('-'), QLatin1Char('m')), StreamValue::fromInt(v));
    c.add(QStringLiteral("Empty"), StreamValue::fromString(QString()));
    // 255 is the largest length a one-byte count can hold, so 256 has to switch to the long form.
    // The 300 euro signs below take 900 bytes in UTF-8, so characters and bytes cannot be mixed up
    // unnoticed.
    c.add(QStringLiteral("Short255"), StreamValue::fromString(QString(255, QLatin1Char('s'))));
    c.add(QStringLiteral("Long256"), StreamValue::fromString(QString(256, QLatin1Char('l'))));
    c.add(QStringLiteral("LongUtf8"), StreamValue::fromString(QString(300, QChar(0x20ac))));
    c.add(QStringLiteral("Float"), StreamValue::fromFloat(-36526.123456789));
    c.add(QStringLiteral("Ident"), StreamValue::fromIdent(QStringLiteral("clRed")));
    StreamValue binary;
    binary.type = StreamValue::Type::Binary;
    // The length is given because the first byte is zero and would otherwise end the data at once.
    binary.bytes = QByteArray("\x00\x01\xff", 3);
    c.add(QStringLiteral("Binary"), binary);
    StreamValue set;
    set.type = StreamValue::Type::Set;
    set.names = QStringList{QStringLiteral("fsBold"), QStringLiteral("fsItalic")};
    c.add(QStringLiteral("Set"), set);
    c.add(QStringLiteral("Nil"), StreamValue());
    c.add(QStringLiteral("NoLines"), StreamValue::fromStrings({}));
    StreamProperties inner;
    addProperty(inner, QStringLiteral("Deep.Value"), StreamValue::fromInt(1));
    // The argument is built before the property is added, so Sub holds a copy of inner with only
    // Deep.Value in it, plus an empty item. Outer then nests this two levels deep, with an empty
    // item between two full ones that must not be dropped or end the collection.
    addProperty(inner, QStringLiteral("Sub"), StreamValue::fromCollection({inner, {}}));
    c.add(QStringLiteral("Outer"), StreamValue::fromCollection({inner, {}, inner}));
    StreamComponent child;
    child.className = QStringLiteral("TChild");
    child.name = QStringLiteral("c1");
    child.add(QStringLiteral("X"), StreamValue::fromBool(true));
    c.children.push_back(child);

    ComponentStreamWriter writer;
    writer.writeComponent(c);
    // Written twice into one stream: the second read succeeds only if the first stops exactly
    // behind its own component, children included.
    writer.writeComponent(c);
    ComponentStreamReader reader(writer.data());
    for (int round = 0; round < 2; ++round) {
        StreamComponent read;
        ASSERT_TRUE(reader.readComponent(read)) << reader.errorString().toStdString();
        EXPECT_EQ(read.name, c.name);
        expectSameProperties(read.properties, c.properties, QStringLiteral("all"));
        ASSERT_EQ(read.children.size(), 1u);
        EXPECT_EQ(read.children[0].className, QStringLiteral("TChild"));
        expectSameProperties(read.children[0].properties, child.properties, QStringLiteral("child"));
    }
    EXPECT_TRUE(reader.atEnd());
}

TEST(ComponentStream, ReadsKindsTheProgramNeverWrites)
{
    QByteArray f = "TPF0" + shortString("T") + shortString("");
    f += shortString("Date") + bytes({17, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f});        // double 1.5
    f += shortString("Double") + bytes({21, 0, 0, 0, 0, 0, 0, 0, 0xc0});         // -2.0
    f += shortString("Single") + bytes({15, 0, 0, 0x80, 0x3f});                  // 1.0f
    // The amount is a whole number of ten-thousandths: 0x2710 is 10000, which makes 1.0.
    f += shortString("Money") + bytes({16, 0x10, 0x27, 0, 0, 0, 0, 0, 0});       // 1.0000
    // Here the count is in 16-bit units, not bytes: 2 stands for the four bytes 0041 and 20ac.
    f += shortString("Wide") + bytes({18, 2, 0, 0, 0, 0x41, 0, 0xac, 0x20});     // "A€"
    f += shortString("Latin") + bytes({12, 1, 0, 0, 0, 0x80});                   // "€" in Windows-1252
    // The 2, 3 ahead of the item's opening 1 is an ordinary one-byte integer. The reader must step
    // over it and still find one item with N = 1.
    f += shortString("Ordered") + bytes({14, 2, 3, 1}) + shortString("N") + bytes({2, 1, 0, 0}); // order number 3
    f += bytes({0, 0});
    ComponentStreamReader reader(f);
    StreamComponent c;
    ASSERT_TRUE(reader.readComponent(c)) << reader.errorString().toStdString();
    // Asked for in lower case although the stream says "Date": the lookup ignores case.
    EXPECT_EQ(c.find(u"date")->toFloat(), 1.5);
    EXPECT_EQ(c.find(u"Double")->toFloat(), -2.0);
    EXPECT_EQ(c.find(u"Single")->toFloat(), 1.0);
    EXPECT_EQ(c.find(u"Money")->toFloat(), 1.0);
    EXPECT_EQ(c.find(u"Wide")->toString(), QStringLiteral("A€"));
    EXPECT_EQ(c.find(u"Latin")->toString(), QStringLiteral("€"));
    ASSERT_EQ(c.find(u"Ordered")->items.size(), 1u);
    EXPECT_EQ(findProperty(c.find(u"Ordered")->items[0], u"N")->toInt32(), 1);
}

TEST(ComponentStream, TextThatIsNoValidUnicodeReadsBackUnchanged)
{
    // Wide strings in files of earlier versions may hold lone surrogates; UTF-8 has no
    // form for them, so they must travel as they came.
    const QChar high(0xd83d), low(0xdf07);
    // The two halves would form one character if high came directly before low, so the cases keep
    // them apart, reverse them or use one alone. The last case is longer than 255 units and mixes
    // lone halves with a valid pair, which must survive too.
    const QString cases[] = {
        QString(low),
        QStringLiteral("a") + high,
        QString(high) + QStringLiteral("b") + low,
        QString(low) + high,
        QString(300, low) + QStringLiteral("\u00e9\U0001F600"),
    };
    for (const QString &text : cases) {
        StreamComponent c;
        c.className = QStringLiteral("T");
        c.add(QStringLiteral("S"), StreamValue::fromString(text));
        c.add(QStringLiteral("L"), StreamValue::fromStrings({text}));
        ComponentStreamWriter writer;
        writer.writeComponent(c);
        ComponentStreamReader reader(writer.data());
        StreamComponent read;
        ASSERT_TRUE(reader.readComponent(read)) << reader.errorString().toStdString();
        EXPECT_EQ(read.find(u"S")->toString(), text) << text.size();
        EXPECT_EQ(read.find(u"L")->toStrings(), QStringList{text}) << text.size();
        // Writing what was read must give the same bytes, so loading and saving again does not
        // change a file.
        ComponentStreamWriter again;
        again.writeComponent(read);
        EXPECT_EQ(again.data(), writer.data());
    }
}

TEST(ComponentStream, RefusesBrokenData)
{
    const QByteArray golden = goldenFixture();
    // Every cut inside the component is refused, never read past the end.
    for (qsizetype size = 0; size < golden.size(); ++size) {
        ComponentStreamReader reader(QByteArrayView(golden).first(size));
        StreamComponent c;
        EXPECT_FALSE(reader.readComponent(c)) << "cut at " << size;
    }

    // Stops right after the name of a property, so the first byte a case appends is taken as the
    // kind of its value.
    const QByteArray head = "TPF0" + shortString("T") + shortString("") + shortString("P");
    // Each 1 opens another list inside the one before. A reader that goes one call deeper for each
    // level has to give up at some depth, rather than run out of stack.
    QByteArray deep = head;
    for (int i = 0; i < 10000; ++i)
        deep.append(char(1));
    // The huge lengths, such as ff ff ff 7f for 2147483647, must be checked against the bytes that
    // are left before anything is reserved or read. Only the "class" case is sound data; it is
    // refused because another class is expected.
    const struct {
        const char *what;
        QByteArray data;
        const char *expectedClass;
    } cases[] = {
        {"signature", "TPF1" + golden.mid(4), ""},
        {"class", golden, "TOther"},
        {"huge long string", head + bytes({12, 0xff, 0xff, 0xff, 0x7f, 'a', 0, 0}), ""},
        {"huge wide string", head + bytes({18, 0xff, 0xff, 0xff, 0xff, 'a', 0, 0, 0}), ""},
        {"huge binary", head + bytes({10, 0, 0, 0, 0x80, 0, 0}), ""},
        {"unknown tag", head + bytes({22, 0, 0}), ""},
        {"item without list start", head + bytes({14, 6, 0, 0, 0, 0}), ""},
        {"endless nesting", deep, ""},
    };
    for (const auto &c : cases) {
        ComponentStreamReader reader(c.data);
        StreamComponent component;
        EXPECT_FALSE(reader.readComponent(component, QString::fromLatin1(c.expectedClass))) << c.what;
        EXPECT_FALSE(reader.errorString().isEmpty()) << c.what;
    }
}

TEST(ComponentStream, ExtendedConversionTable)
{
    // The bytes run from low to high: eight of mantissa, whose leading 1 is stored, then the
    // exponent plus 16383 with the sign in the top bit. For 10.0 the mantissa a0 is 1.25 and the
    // exponent 4002 is 3, and 1.25 times 8 is 10. For 0.1 the lowest 11 bits are zero, as a double
    // has only 53 to give.
    const struct {
        double value;
        std::array<uchar, 10> raw;
    } cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
        {1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f}},
        {-1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0xbf}},
        {0.5, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xfe, 0x3f}},
        {1.5, {0, 0, 0, 0, 0, 0, 0, 0xc0, 0xff, 0x3f}},
        {10.0, {0, 0, 0, 0, 0, 0, 0, 0xa0, 0x02, 0x40}},
        {36526.5, {0, 0, 0, 0, 0, 0x80, 0xae, 0x8e, 0x0e, 0x40}},
        {0.1, {0x00, 0xd0, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xfb, 0x3f}},
        {std::numeric_limits<double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x7f}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DoubleToExtended(c.value), c.raw) << c.value;
        EXPECT_EQ(ExtendedToDouble(c.raw), c.value) << c.value;
    }
    // Values a double holds survive the trip through the wider format.
    for (double v : {1e-300, -1e300, 5e-324, 123456789.123456789, -0.0}) {
        const double back = ExtendedToDouble(DoubleToExtended(v));
        EXPECT_EQ(back, v) << v;
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << v;
    }
    // NaN is unequal even to itself, so it cannot go into the table above.
    EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::nan("")))));
    // A value beyond the range of a double becomes infinite, not garbage.
    EXPECT_TRUE(std::isinf(ExtendedToDouble({0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x7e})));
}

TEST(ComponentStream, DaysSince1899Table)
{
    // Whole days count from 30 December 1899, and the fraction is the time of day, so .75 is
    // 18:00. Below zero the fraction still counts forward from midnight: -1.25 is one day back,
    // then 06:00 on the 29th, not 18:00 on the 28th.
    const struct {
        double days;
        QDateTime when;
    } cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {2.0, QDateTime(QDate(1900, 1, 1), QTime(0, 0))},
        {36526.0, QDateTime(QDate(2000, 1, 1), QTime(0, 0))},
        {36526.5, QDateTime(QDate(2000, 1, 1), QTime(12, 0))},
        {36526.75, QDateTime(QDate(2000, 1, 1), QTime(18, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {45291.0 + 1.0 / 86400, QDateTime(QDate(2023, 12, 31), QTime(0, 0, 1))},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DaysToDateTime(c.days), c.when) << c.days;
        // Compared with a small tolerance, as a second is 1/86400 of a day and has no exact binary
        // form.
        EXPECT_DOUBLE_EQ(DateTimeToDays(c.when), c.days) << c.days;
    }
    // Rounding up to midnight moves to the next day instead of an invalid time.
    EXPECT_EQ(DaysToDateTime(36526.9999999999), QDateTime(QDate(2000, 1, 2), QTime(0, 0)));
    // An invalid time is written as 0, the same number as midnight on 30 December 1899, so the two
    // cannot be told apart afterwards.
    EXPECT_EQ(DateTimeToDays(QDateTime()), 0.0);
    EXPECT_FALSE(DaysToDateTime(std::nan("")).isValid());
    // 1e12 days are 8.64e19 milliseconds, more than a signed 64-bit count can hold; the result
    // must be invalid rather than some wrapped-around date.
    EXPECT_FALSE(DaysToDateTime(1e12).isValid());
}
