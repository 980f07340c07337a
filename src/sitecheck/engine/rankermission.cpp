/*
 * Turns a ranking job into a binary component stream and back, and moves that stream to and from
 * disk. Saving builds the bytes first and passes them to an atomic write; loading reads the file
 * under a size cap and then parses it. The parser fills a separate mission and moves it over the
 * current one as its last step, so a failure at any earlier point leaves the current one as it
 * was. Writer and parser share property names, which must stay in step.
 */
#include "sitecheck/engine/rankermission.h"

#include "common/componentstream.h"
#include "common/safefile.h"

#include "common/regularfile.h"

#include <QFile>

namespace vt {

namespace {

// Written as the component's class and demanded again when reading, so changing it makes existing
// mission files unreadable.
const QString ClassName = QStringLiteral("TRankerMission");

// The ".Strings" suffix is part of the stored name: "Domains" is written as "Domains.Strings", the
// name FromStream compares with.
void addLines(StreamComponent &c, const QString &name, const QStringList &lines)
{
    // As the platform writes a string list: nothing at all when it is empty.
    if (!lines.isEmpty())
        c.add(name + QStringLiteral(".Strings"), StreamValue::fromStrings(lines));
}

} // namespace

// Options equal to their defaults are left out, and FromStream gets them back from a fresh
// mission. Changing a default in TMissionOptions therefore also changes what existing files mean:
// a file saved with SearchMatches 30 holds no such property.
QByteArray TRankerMission::ToStream() const
{
    StreamComponent c;
    c.className = ClassName;
    addLines(c, QStringLiteral("Domains"), Domains);
    addLines(c, QStringLiteral("Keywords"), Keywords);
    std::vector<StreamProperties> items;
    for (const TURLInfo &info : URLList) {
        StreamProperties item;
        if (!info.URL.isEmpty())
            addProperty(item, QStringLiteral("URL"), StreamValue::fromString(info.URL));
        if (!info.UniqueText.isEmpty())
            addProperty(item, QStringLiteral("UniqueText"), StreamValue::fromString(info.UniqueText));
        // An entry with both texts empty is still added, so the number and order of entries
        // survive a round trip.
        items.push_back(std::move(item));
    }
    // Unlike the string lists, the collection is written even when it has no items.
    c.add(QStringLiteral("URLList"), StreamValue::fromCollection(std::move(items)));
    addLines(c, QStringLiteral("Engines"), Engines);
    const TMissionOptions defaults;
    if (Options.SearchMatches != defaults.SearchMatches)
        c.add(QStringLiteral("Options.SearchMatches"), StreamValue::fromInt(Options.SearchMatches));
    if (Options.TimeOut != defaults.TimeOut)
        c.add(QStringLiteral("Options.TimeOut"), StreamValue::fromInt(Options.TimeOut));
    if (Options.WriteToFile != defaults.WriteToFile)
        c.add(QStringLiteral("Options.WriteToFile"), StreamValue::fromBool(Options.WriteToFile));
    if (Options.FileName != defaults.FileName)
        c.add(QStringLiteral("Options.FileName"), StreamValue::fromString(Options.FileName));
    ComponentStreamWriter writer;
    writer.writeComponent(c);
    return writer.data();
}

bool TRankerMission::FromStream(const QByteArray &Data, QString *Error)
{
    auto fail = [Error](const QString &why) {
        if (Error)
            *Error = why;
        return false;
    };
    // Repeated here although LoadFromFile has the same cap, because bytes can also reach this
    // method directly.
    if (Data.size() > MaxFileBytes)
        return fail(QStringLiteral("The file is too large."));
    ComponentStreamReader reader(Data);
    StreamComponent c;
    if (!reader.readComponent(c, ClassName))
        return fail(reader.errorString());
    if (!c.children.empty())
        return fail(QStringLiteral("Unexpected child components."));

    // Starts from the defaults, so a property absent from the stream does not keep its value from
    // the mission being replaced. Modified also ends up false after a successful load.
    TRankerMission m;
    for (const StreamProperty &p : c.properties) {
        const QString &n = p.name;
        // A value of another type or a list of more than MaxLines entries gives false, reported
        // below as a wrong value; exactly 10000 lines still pass.
        auto lines = [&](QStringList &target) {
            const auto v = p.value.toStrings();
            if (!v || v->size() > MaxLines)
                return false;
            target = *v;
            return true;
        };
        bool ok = true;
        if (n == QLatin1String("Domains.Strings"))
            ok = lines(m.Domains);
        else if (n == QLatin1String("Keywords.Strings"))
            ok = lines(m.Keywords);
        else if (n == QLatin1String("Engines.Strings"))
            ok = lines(m.Engines);
        else if (n == QLatin1String("URLList")) {
            ok = p.value.type == StreamValue::Type::Collection && p.value.items.size() <= size_t(MaxLines);
            for (size_t i = 0; ok && i < p.value.items.size(); ++i) {
                TURLInfo info;
                // An unknown name or a value that is no string spoils the whole stream, not just
                // this item: ok stops the outer loop and the half-read entry is dropped together
                // with m.
                for (const StreamProperty &ip : p.value.items[i]) {
                    const auto s = ip.value.toString();
                    if (!s || (ip.name != QLatin1String("URL") && ip.name != QLatin1String("UniqueText")))
                        ok = false;
                    else
                        (ip.name == QLatin1String("URL") ? info.URL : info.UniqueText) = *s;
                }
                m.URLList.push_back(info);
            }
        } else if (n == QLatin1String("Options.SearchMatches") || n == QLatin1String("Options.TimeOut")) {
            // Numbers out of range are pulled to the nearest limit instead of being refused:
            // SearchMatches 5000 becomes 1000, and TimeOut 0 becomes 1.
            const auto v = p.value.toInt32();
            ok = bool(v);
            if (ok && n.endsWith(QLatin1String("SearchMatches")))
                m.Options.SearchMatches = std::clamp(*v, 1, 1000);
            else if (ok)
                m.Options.TimeOut = std::clamp(*v, 1, 200);
        } else if (n == QLatin1String("Options.WriteToFile")) {
            const auto v = p.value.toBool();
            ok = bool(v);
            if (ok)
                m.Options.WriteToFile = *v;
        } else if (n == QLatin1String("Options.FileName")) {
            const auto v = p.value.toString();
            ok = bool(v);
            if (ok)
                m.Options.FileName = *v;
        } else {
            // This name comes from the file and can be long, so the message shows at most 64
            // characters of it.
            return fail(QStringLiteral("Unknown property %1.").arg(n.left(64)));
        }
        if (!ok)
            return fail(QStringLiteral("Property %1 has a wrong value.").arg(n));
    }
    *this = std::move(m);
    return true;
}

bool TRankerMission::SaveToFile(const QString &FileName, QString *Error) const
{
    return WriteFileAtomically(FileName, ToStream(), Error);
}

bool TRankerMission::LoadFromFile(const QString &FileName, QString *Error, FileReadResult *Read)
{
    QByteArray bytes;
    QString message;
    const FileReadResult read = readUserFile(FileName, MaxFileBytes, bytes, message);
    // Handed out on success too, so a caller can tell a file that was not read from one that was
    // read but is no mission.
    if (Read)
        *Read = read;
    if (read != FileReadResult::Ok) {
        if (Error)
            *Error = message;
        return false;
    }
    return FromStream(bytes, Error);
}

} // namespace vt
