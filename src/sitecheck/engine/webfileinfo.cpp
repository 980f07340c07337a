/*
 * Stores link check records on a device as component-stream records laid end to end, and reads
 * them back. componentOf and infoOf are mirror images and must agree on property names and on what
 * an absent property means. Writing goes record by record under an optional byte limit. Reading
 * pulls the device in chunks through one growing buffer, shares repeated texts through a string
 * pool, and hands over its result only when the whole input has been read.
 */
#include "sitecheck/engine/webfileinfo.h"

#include "common/componentstream.h"

#include <QBuffer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vt {

namespace {

// Written as the class of each record and passed to the reader as the class to read.
const QString kClass = QStringLiteral("TWebFileInfo");

// A property that is absent or does not convert to text gives an empty string, matching addText,
// which leaves empty texts out.
QString text(const StreamComponent &c, QStringView name)
{
    const StreamValue *v = c.find(name);
    return v ? v->toString().value_or(QString()) : QString();
}

// Only integer values count; an absent property or one of another type gives 0.
qint64 number(const StreamComponent &c, QStringView name)
{
    const StreamValue *v = c.find(name);
    return v && v->type == StreamValue::Type::Integer ? v->integer : 0;
}

QStringList strings(const StreamComponent &c, QStringView name)
{
    const StreamValue *v = c.find(name);
    return v ? v->toStrings().value_or(QStringList()) : QStringList();
}

bool flag(const StreamComponent &c, QStringView name)
{
    const StreamValue *v = c.find(name);
    return v && v->toBool().value_or(false);
}

// Integers of any width (older files wrote large sizes with a 64-bit tag),
// and the floating-point form of sizes beyond 32 bits.
qint64 size(const StreamComponent &c)
{
    const StreamValue *v = c.find(u"Size");
    if (!v)
        return 0;
    if (v->type == StreamValue::Type::Integer)
        return v->integer;
    const double d = v->toFloat().value_or(0);
    // The bound lies just under the qint64 limit of about 9.22e18, so the cast cannot overflow;
    // NaN, infinities and larger values give 0.
    return std::isfinite(d) && std::abs(d) < 9.0e18 ? qint64(d) : 0;
}

int clampInt(qint64 v)
{
    // A stored count of 3,000,000,000 becomes 2,147,483,647 instead of wrapping to a negative
    // number.
    return static_cast<int>(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

} // namespace

namespace {

// As the component streaming stores a record: numbers and flags always,
// texts, dates and lists only when they hold something.
void addText(StreamComponent &c, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        c.add(name, StreamValue::fromString(value));
}

void addStrings(StreamComponent &c, const QString &name, const QStringList &value)
{
    if (!value.isEmpty())
        c.add(name, StreamValue::fromStrings(value));
}

// A size beyond 32 bits has no integer tag in the file format: it is stored
// as a floating-point number, which holds it exactly.
StreamValue sizeValue(qint64 size)
{
    // 2,147,483,647 is still written as an integer, 2,147,483,648 as a floating-point number;
    // size() accepts both.
    if (size >= INT_MIN && size <= INT_MAX)
        return StreamValue::fromInt(size);
    return StreamValue::fromFloat(double(size));
}

} // namespace

namespace {

StreamComponent componentOf(const TWebFileInfo &Info)
{
    StreamComponent c;
    c.className = kClass;
    c.add(QStringLiteral("Available"), StreamValue::fromBool(Info.Available));
    c.add(QStringLiteral("Redirected"), StreamValue::fromBool(Info.Redirected));
    c.add(QStringLiteral("Size"), sizeValue(Info.Size));
    addText(c, QStringLiteral("URL"), Info.URL);
    addText(c, QStringLiteral("FileType"), Info.FileType);
    addText(c, QStringLiteral("Title"), Info.Title);
    // Zero days stands for no date: it is not written, and infoOf leaves FileDate at its initial
    // value when it is absent or zero.
    const double days = DateTimeToDays(Info.FileDate);
    if (days != 0)
        c.add(QStringLiteral("FileDate"), StreamValue::fromFloat(days));
    addText(c, QStringLiteral("Server"), Info.Server);
    addText(c, QStringLiteral("Status"), Info.Status);
    addText(c, QStringLiteral("ErrorText"), Info.ErrorText);
    c.add(QStringLiteral("LinksIn"), StreamValue::fromInt(Info.LinksIn));
    c.add(QStringLiteral("LinksOut"), StreamValue::fromInt(Info.LinksOut));
    addStrings(c, QStringLiteral("LinksFrom.Strings"), Info.LinksFrom.toStringList());
    addStrings(c, QStringLiteral("LinksOn.Strings"), Info.LinksOn.toStringList());
    c.add(QStringLiteral("ErrorCode"), StreamValue::fromInt(Info.ErrorCode));
    return c;
}

std::unique_ptr<TWebFileInfo> infoOf(const StreamComponent &c, const TStringPoolRef &Pool)
{
    auto info = std::make_unique<TWebFileInfo>();
    info->Available = flag(c, u"Available");
    info->Redirected = flag(c, u"Redirected");
    info->Size = size(c);
    info->URL = Pool->Intern(text(c, u"URL"));
    info->FileType = text(c, u"FileType");
    info->Title = text(c, u"Title");
    if (const StreamValue *d = c.find(u"FileDate")) {
        const double days = d->toFloat().value_or(0);
        if (days != 0)
            info->FileDate = DaysToDateTime(days);
    }
    info->Server = text(c, u"Server");
    info->Status = text(c, u"Status");
    info->ErrorText = text(c, u"ErrorText");
    // Comes after the text fields are filled, so the pool is given a record that already has them.
    Pool->Intern(*info);
    info->LinksIn = clampInt(number(c, u"LinksIn"));
    info->LinksOut = clampInt(number(c, u"LinksOut"));
    // Both lists use the pool that holds the URLs, since the same addresses recur across records.
    info->LinksFrom = TAddressList(strings(c, u"LinksFrom.Strings"), Pool);
    info->LinksOn = TAddressList(strings(c, u"LinksOn.Strings"), Pool);
    info->ErrorCode = clampInt(number(c, u"ErrorCode"));
    return info;
}

} // namespace

// A false result means either the limit or the device stopped it; TooLarge tells which. Records
// written before that stay on the device, so the caller has to discard the partial output.
bool WriteWebFileInfos(QIODevice &Device, const std::vector<const TWebFileInfo *> &Infos, qint64 MaxBytes,
                       bool *TooLarge)
{
    if (TooLarge)
        *TooLarge = false;
    qint64 written = 0;
    for (const TWebFileInfo *info : Infos) {
        // A fresh writer per record keeps only one encoded record in memory at a time.
        ComponentStreamWriter writer;
        writer.writeComponent(componentOf(*info));
        written += writer.data().size();
        // Checked before writing, so the limit is never passed. With a limit of 100 and records of
        // 60 and 50 bytes, the first is written and the second refused at 110. Exactly 100 would
        // pass; a negative limit means none.
        if (MaxBytes >= 0 && written > MaxBytes) {
            if (TooLarge)
                *TooLarge = true;
            return false;
        }
        // A short write counts as failure too.
        if (Device.write(writer.data()) != writer.data().size())
            return false;
    }
    return true;
}

QByteArray WriteWebFileInfos(const std::vector<const TWebFileInfo *> &Infos)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteWebFileInfos(buffer, Infos);
    return buffer.data();
}

bool ReadWebFileInfos(QIODevice &Device, TWebFileInfos &Infos, QString *Error, qint64 ChunkBytes)
{
    // A chunk of 0 bytes would read nothing and be taken for the end of the file.
    ChunkBytes = std::max<qint64>(ChunkBytes, 1);
    const TStringPoolRef pool(new TStringPool);
    TWebFileInfos read;
    QByteArray buffer;
    qsizetype pos = 0; // the next record in buffer
    qint64 base = 0;   // where buffer begins in the file
    bool atEnd = false;
    // More of the file behind what is left of the buffer; false at its end.
    auto more = [&](qint64 bytes) {
        if (atEnd)
            return false;
        // Drops the records already read and moves base on by as much, so base + pos still names
        // the same place in the file.
        buffer.remove(0, pos);
        base += pos;
        pos = 0;
        const QByteArray data = Device.read(bytes);
        atEnd = data.isEmpty();
        buffer += data;
        return !atEnd;
    };
    more(ChunkBytes);
    for (;;) {
        // Records follow one another until fewer than two bytes are left; a
        // shorter tail ends the file.
        if (buffer.size() - pos < 2) {
            if (more(ChunkBytes))
                continue;
            break;
        }
        // The reader looks straight into buffer, so it is made anew each turn, after any refill
        // has moved the bytes.
        ComponentStreamReader reader(QByteArrayView(buffer).sliced(pos), base + pos);
        StreamComponent c;
        // A failure may only mean the record is cut, so it becomes an error once the file has no
        // more to give. Asking for at least buffer.size() bytes doubles the buffer each time: with
        // chunks of 64, a record of 1,000 bytes is tried at 64, 128, 256, 512 and 1,024 instead of
        // after every chunk.
        if (!reader.readComponent(c, kClass)) {
            // A record cut by the end of the buffer is read again with more.
            if (more(std::max<qint64>(ChunkBytes, buffer.size())))
                continue;
            if (Error)
                *Error = reader.errorString();
            return false;
        }
        pos += reader.position();
        read.push_back(infoOf(c, pool));
    }
    // Infos is replaced only here, so a failed read leaves the caller's records as they were.
    Infos = std::move(read);
    return true;
}

bool ReadWebFileInfos(const QByteArray &Data, TWebFileInfos &Infos, QString *Error)
{
    QBuffer buffer;
    // Has to precede open, as QBuffer ignores setData while it is open.
    buffer.setData(Data);
    buffer.open(QIODevice::ReadOnly);
    return ReadWebFileInfos(buffer, Infos, Error);
}

} // namespace vt
