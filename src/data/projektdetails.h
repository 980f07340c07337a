#pragma once

#include <QString>
#include <array>

namespace vt {

// The description of one website. Setting a keyword rebuilds AKeywords and
// setting the first or last name rebuilds NameVorname; the two derived values
// can also be set directly (files store them). A new record has empty texts
// and zero numbers.
class TProjektDetails
{
public:
    static constexpr int kKeyCount = 15;

    const QString &Title() const { return m_Title; }
    void setTitle(const QString &v) { m_Title = v; }
    const QString &URL() const { return m_URL; }
    void setURL(const QString &v) { m_URL = v; }
    const QString &DescriptionShort() const { return m_DescriptionShort; }
    void setDescriptionShort(const QString &v) { m_DescriptionShort = v; }
    const QString &DescriptionLong() const { return m_DescriptionLong; }
    void setDescriptionLong(const QString &v) { m_DescriptionLong = v; }

    // Key1 .. Key15: n from 1 to 15; other numbers give an empty text and set nothing.
    const QString &Key(int n) const;
    void setKey(int n, const QString &v);
    const QString &AKeywords() const { return m_AKeywords; }
    void setAKeywords(const QString &v) { m_AKeywords = v; }

    // The website language (id of the language list).
    int Language() const { return m_Language; }
    void setLanguage(int v) { m_Language = v; }
    // Position in the canonical list of site types, -1 for none.
    int webtype() const { return m_webtype; }
    void setwebtype(int v) { m_webtype = v; }
    // The category number minus one, -1 for none.
    int Category() const { return m_Category; }
    void setCategory(int v) { m_Category = v; }

    const QString &Firstname() const { return m_Firstname; }
    void setFirstname(const QString &v);
    const QString &Lastname() const { return m_Lastname; }
    void setLastname(const QString &v);
    int Greeting() const { return m_Greeting; }
    void setGreeting(int v) { m_Greeting = v; }
    const QString &Title_person() const { return m_Title_person; }
    void setTitle_person(const QString &v) { m_Title_person = v; }
    int Age() const { return m_Age; }
    void setAge(int v) { m_Age = v; }
    const QString &FirstLastNameWebMaster() const { return m_FirstLastNameWebMaster; }
    void setFirstLastNameWebMaster(const QString &v) { m_FirstLastNameWebMaster = v; }
    const QString &WebmasterEmail() const { return m_WebmasterEmail; }
    void setWebmasterEmail(const QString &v) { m_WebmasterEmail = v; }
    const QString &password() const { return m_password; }
    void setpassword(const QString &v) { m_password = v; }
    const QString &Company() const { return m_Company; }
    void setCompany(const QString &v) { m_Company = v; }
    // Id of the country list.
    int country() const { return m_country; }
    void setcountry(int v) { m_country = v; }
    const QString &State() const { return m_State; }
    void setState(const QString &v) { m_State = v; }
    const QString &Address() const { return m_Address; }
    void setAddress(const QString &v) { m_Address = v; }
    const QString &Postcode() const { return m_Postcode; }
    void setPostcode(const QString &v) { m_Postcode = v; }
    const QString &City() const { return m_City; }
    void setCity(const QString &v) { m_City = v; }
    const QString &GeneralEmail() const { return m_GeneralEmail; }
    void setGeneralEmail(const QString &v) { m_GeneralEmail = v; }
    const QString &phone() const { return m_phone; }
    void setphone(const QString &v) { m_phone = v; }
    const QString &Fax() const { return m_Fax; }
    void setFax(const QString &v) { m_Fax = v; }
    const QString &mobile() const { return m_mobile; }
    void setmobile(const QString &v) { m_mobile = v; }
    const QString &tollfree() const { return m_tollfree; }
    void settollfree(const QString &v) { m_tollfree = v; }
    const QString &products() const { return m_products; }
    void setproducts(const QString &v) { m_products = v; }
    const QString &NameVorname() const { return m_NameVorname; }
    void setNameVorname(const QString &v) { m_NameVorname = v; }

    // AKeywords := the non-empty keywords in order, joined by ", ".
    void UpdateAKeywords();
    // NameVorname := first and last name joined by a blank, or the one given.
    void UpdateNameVorname();

    bool operator==(const TProjektDetails &other) const = default;

private:
    QString m_Title;
    QString m_URL;
    QString m_DescriptionShort;
    QString m_DescriptionLong;
    std::array<QString, kKeyCount> m_Keys;
    QString m_AKeywords;
    int m_Language = 0;
    int m_webtype = 0;
    int m_Category = 0;
    QString m_Firstname;
    QString m_Lastname;
    int m_Greeting = 0;
    QString m_Title_person;
    int m_Age = 0;
    QString m_FirstLastNameWebMaster;
    QString m_WebmasterEmail;
    QString m_password;
    QString m_Company;
    int m_country = 0;
    QString m_State;
    QString m_Address;
    QString m_Postcode;
    QString m_City;
    QString m_GeneralEmail;
    QString m_phone;
    QString m_Fax;
    QString m_mobile;
    QString m_tollfree;
    QString m_products;
    QString m_NameVorname;
};

} // namespace vt
