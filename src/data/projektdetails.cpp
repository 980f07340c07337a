/*
 * Keeps the derived texts AKeywords and NameVorname in step with the fields they are built from,
 * and lists the record's values as a table of named accessors. The setters of keywords and names
 * store the value first and then rebuild the joined text from all its sources. The table goes
 * through these same setters, so writing a value by name causes the same rebuild as a direct call.
 */
#include "data/projektdetails.h"

#include "data/projectproperties.h"

#include <QStringList>

namespace vt {

// Returns a reference, so the empty text for a bad number is a static that outlives the call.
const QString &TProjektDetails::Key(int n) const
{
    static const QString none;
    return n >= 1 && n <= kKeyCount ? m_Keys[size_t(n - 1)] : none;
}

// A number outside the range returns early, so AKeywords is not rebuilt and a directly set value
// stays.
void TProjektDetails::setKey(int n, const QString &v)
{
    if (n < 1 || n > kKeyCount)
        return;
    m_Keys[size_t(n - 1)] = v;
    UpdateAKeywords();
}

void TProjektDetails::setFirstname(const QString &v)
{
    m_Firstname = v;
    UpdateNameVorname();
}

void TProjektDetails::setLastname(const QString &v)
{
    m_Lastname = v;
    UpdateNameVorname();
}

// With Key1 "a", Key2 empty and Key3 "b" the result is "a, b". An AKeywords value set directly is
// lost here.
void TProjektDetails::UpdateAKeywords()
{
    QStringList keys;
    for (const QString &key : m_Keys) {
        if (!key.isEmpty())
            keys << key;
    }
    m_AKeywords = keys.join(QStringLiteral(", "));
}

// Empty parts are skipped before joining, so a last name alone gets no leading blank.
void TProjektDetails::UpdateNameVorname()
{
    QStringList parts;
    for (const QString *part : {&m_Firstname, &m_Lastname}) {
        if (!part->isEmpty())
            parts << *part;
    }
    m_NameVorname = parts.join(QLatin1Char(' '));
}

// The argument is both the property's name and part of the accessor names, so its case counts:
// webtype needs webtype() and setwebtype(). The lambdas capture nothing, which lets them convert
// to the plain function pointers of DetailProperty.
#define VT_TEXT(Name)                                                                                    \
    DetailProperty                                                                                       \
    {                                                                                                    \
        QStringLiteral(#Name), [](const TProjektDetails &d) { return d.Name(); },                       \
            [](TProjektDetails &d, const QString &v) { d.set##Name(v); }, nullptr, nullptr               \
    }
// The text pointers stay null; isNumber() looks at the number pointer alone.
#define VT_NUMBER(Name)                                                                                  \
    DetailProperty                                                                                       \
    {                                                                                                    \
        QStringLiteral(#Name), nullptr, nullptr, [](const TProjektDetails &d) { return d.Name(); },     \
            [](TProjektDetails &d, int v) { d.set##Name(v); }                                            \
    }
// N is written into each lambda as a literal, since a function pointer cannot carry an index.
#define VT_KEY(N)                                                                                        \
    DetailProperty                                                                                       \
    {                                                                                                    \
        QStringLiteral("Key" #N), [](const TProjektDetails &d) { return d.Key(N); },                    \
            [](TProjektDetails &d, const QString &v) { d.setKey(N, v); }, nullptr, nullptr               \
    }

const std::vector<DetailProperty> &DetailProperties()
{
    // The order matters when values are set from first to last: AKeywords follows Key1 to Key15
    // and NameVorname follows both names, so a stored derived value replaces the one the setters
    // have just rebuilt.
    static const std::vector<DetailProperty> properties = {
        VT_TEXT(Title), VT_TEXT(URL), VT_TEXT(DescriptionShort), VT_TEXT(DescriptionLong),
        VT_KEY(1), VT_KEY(2), VT_KEY(3), VT_KEY(4), VT_KEY(5), VT_KEY(6), VT_KEY(7), VT_KEY(8),
        VT_KEY(9), VT_KEY(10), VT_KEY(11), VT_KEY(12), VT_KEY(13), VT_KEY(14), VT_KEY(15),
        VT_TEXT(AKeywords), VT_NUMBER(Language), VT_NUMBER(webtype), VT_NUMBER(Category),
        VT_TEXT(Firstname), VT_TEXT(Lastname), VT_NUMBER(Greeting), VT_TEXT(Title_person),
        VT_NUMBER(Age), VT_TEXT(FirstLastNameWebMaster), VT_TEXT(WebmasterEmail), VT_TEXT(password),
        VT_TEXT(Company), VT_NUMBER(country), VT_TEXT(State), VT_TEXT(Address), VT_TEXT(Postcode),
        VT_TEXT(City), VT_TEXT(GeneralEmail), VT_TEXT(phone), VT_TEXT(Fax), VT_TEXT(mobile),
        VT_TEXT(tollfree), VT_TEXT(products), VT_TEXT(NameVorname),
    };
    return properties;
}

} // namespace vt
