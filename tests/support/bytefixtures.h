#pragma once

#include <QByteArray>
#include <initializer_list>

namespace vt::test {

// Golden byte fixtures written by hand: a run of byte values.
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A string with one length byte in front, as the component stream writes it.
inline QByteArray shortString(const char *text)
{
    return char(qstrlen(text)) + QByteArray(text);
}

} // namespace vt::test
