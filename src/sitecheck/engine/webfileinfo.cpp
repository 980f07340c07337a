#include "sitecheck/engine/webfileinfo.h"

#include "common/componentstream.h"

#include <algorithm>
#include <climits>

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

int clampInt(qint64 v)
{
    return static_cast<int>(std::clamp<qint64>(v, INT_MIN, INT_MAX));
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
        c.add(QStringLiteral("Size"), StreamValue::fromInt(info->Size));
        c.add(QStringLiteral("URL"), StreamValue::fromString(info->URL));
        c.add(QStringLiteral("FileType"), StreamValue::fromString(info->FileType));
        c.add(QStringLiteral("Title"), StreamValue::fromString(info->Title));
        c.add(QStringLiteral("FileDate"), StreamValue::fromFloat(DateTimeToDays(info->FileDate)));
        c.add(QStringLiteral("Server"), StreamValue::fromString(info->Server));
        c.add(QStringLiteral("Status"), StreamValue::fromString(info->Status));
        c.add(QStringLiteral("ErrorText"), StreamValue::fromString(info->ErrorText));
        c.add(QStringLiteral("LinksIn"), StreamValue::fromInt(info->LinksIn));
        c.add(QStringLiteral("LinksOut"), StreamValue::fromInt(info->LinksOut));
        c.add(QStringLiteral("LinksFrom.Strings"), StreamValue::fromStrings(info->LinksFrom));
        c.add(QStringLiteral("LinksOn.Strings"), StreamValue::fromStrings(info->LinksOn));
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
        info->Size = std::max<qint64>(0, number(c, u"Size"));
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
