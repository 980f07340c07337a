/*
 * Fills one TProjektDetails through its setters and returns it by value, so each caller gets an
 * object of its own to alter. The values are constants, so a test can compare against them
 * literally.
 */
#pragma once

#include "data/projektdetails.h"

// A website whose every field is filled, each with a value of its own.
inline vt::TProjektDetails completeDetails()
{
    vt::TProjektDetails d;
    d.setTitle(QStringLiteral("My Site"));
    d.setURL(QStringLiteral("http://my.example.com/"));
    d.setDescriptionShort(QStringLiteral("short"));
    d.setDescriptionLong(QStringLiteral("long"));
    // Keys are numbered from 1 up to and including kKeyCount: key 1 holds "key1", key 2 "key2".
    // The loop follows the constant if it changes.
    for (int n = 1; n <= vt::TProjektDetails::kKeyCount; ++n)
        d.setKey(n, QStringLiteral("key%1").arg(n));
    d.setLanguage(3);
    d.setwebtype(6);
    d.setCategory(4);
    d.setFirstname(QStringLiteral("Ann"));
    d.setLastname(QStringLiteral("Lee"));
    d.setGreeting(1);
    d.setTitle_person(QStringLiteral("Dr."));
    d.setAge(42);
    d.setFirstLastNameWebMaster(QStringLiteral("Web Master"));
    d.setWebmasterEmail(QStringLiteral("web@my.example.com"));
    d.setpassword(QStringLiteral("pw"));
    d.setCompany(QStringLiteral("Lee Ltd"));
    d.setcountry(17);
    d.setState(QStringLiteral("State"));
    d.setAddress(QStringLiteral("1 Road"));
    d.setPostcode(QStringLiteral("12345"));
    d.setCity(QStringLiteral("Town"));
    d.setGeneralEmail(QStringLiteral("info@my.example.com"));
    // Four different numbers, so code that mixes up two of these fields yields a visibly wrong
    // value.
    d.setphone(QStringLiteral("111"));
    d.setFax(QStringLiteral("222"));
    d.setmobile(QStringLiteral("333"));
    d.settollfree(QStringLiteral("444"));
    d.setproducts(QStringLiteral("tools"));
    return d;
}
