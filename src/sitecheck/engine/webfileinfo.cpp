#include "sitecheck/engine/webfileinfo.h"

#include "common/componentstream.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vt {

namespace {

const QString kClass = QStringLiteral("TWebFileInfo");

QString text(const StreamComponent &c, QStringView name)
{
    const StreamValue *v = c.find(name);
    return v ? v->toString().value_or(QString()) : QString();
}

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
    return std::isfinite(d) && std::abs(d) < 9.0e18 ? qint64(d) : 0;
}

int clampInt(qint64 v)
{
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
    if (size >= INT_MIN && size <= INT_MAX)
        return StreamValue::fromInt(size);
    return StreamValue::fromFloat(double(size));
}

} // namespace

QByteArray WriteWebFileInfos(const std::vector<const TWebFileInfo *> &Infos)
{
    ComponentStreamWriter writer;
    for (const TWebFileInfo *info : Infos) {
        StreamComponent c;
        c.className = kClass;
        c.add(QStringLiteral("Available"), StreamValue::fromBool(info->Available));
        c.add(QStringLiteral("Redirected"), StreamValue::fromBool(info->Redirected));
        c.add(QStringLiteral("Size"), sizeValue(info->Size));
        addText(c, QStringLiteral("URL"), info->URL);
        addText(c, QStringLiteral("FileType"), info->FileType);
        addText(c, QStringLiteral("Title"), info->Title);
        const double days = DateTimeToDays(info->FileDate);
        if (days != 0)
            c.add(QStringLiteral("FileDate"), StreamValue::fromFloat(days));
        addText(c, QStringLiteral("Server"), info->Server);
        addText(c, QStringLiteral("Status"), info->Status);
        addText(c, QStringLiteral("ErrorText"), info->ErrorText);
        c.add(QStringLiteral("LinksIn"), StreamValue::fromInt(info->LinksIn));
        c.add(QStringLiteral("LinksOut"), StreamValue::fromInt(info->LinksOut));
        addStrings(c, QStringLiteral("LinksFrom.Strings"), info->LinksFrom);
        addStrings(c, QStringLiteral("LinksOn.Strings"), info->LinksOn);
        c.add(QStringLiteral("ErrorCode"), StreamValue::fromInt(info->ErrorCode));
        writer.writeComponent(c);
    }
    return writer.data();
}

bool ReadWebFileInfos(const QByteArray &Data, TWebFileInfos &Infos, QString *Error)
{
    ComponentStreamReader reader(Data);
    TWebFileInfos read;
    while (Data.size() - reader.position() >= 2) {
        StreamComponent c;
        if (!reader.readComponent(c, kClass)) {
            if (Error)
                *Error = reader.errorString();
            return false;
        }
        auto info = std::make_unique<TWebFileInfo>();
        info->Available = flag(c, u"Available");
        info->Redirected = flag(c, u"Redirected");
        info->Size = size(c);
        info->URL = text(c, u"URL");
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
        info->LinksIn = clampInt(number(c, u"LinksIn"));
        info->LinksOut = clampInt(number(c, u"LinksOut"));
        info->LinksFrom = strings(c, u"LinksFrom.Strings");
        info->LinksOn = strings(c, u"LinksOn.Strings");
        info->ErrorCode = clampInt(number(c, u"ErrorCode"));
        read.push_back(std::move(info));
    }
    Infos = std::move(read);
    return true;
}

} // namespace vt
