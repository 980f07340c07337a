#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

namespace vt::editor {

// One tag of a page as the form analysis reads it.
struct FormTag {
    QString name; // lower case
    bool closing = false;
    int start = 0; // at "<"
    int end = 0;   // after ">"
    QList<QPair<QString, QString>> attributes; // names lower case, values decoded; the first of repeated names
    QString attributeText;

    QString attribute(const QString &key) const;
    bool hasAttribute(const QString &key) const;
};

// The characters the tag reading of this thread (ReadTag, TagEnds) has looked
// at so far, a character counted once for each walk that steps over it: the
// work a page costs, which grows with the page, never with its square.
qint64 TagCharactersRead();

// Reads the tag that begins with "<" at lt; false when the text there is no
// tag (as a browser reads it) or the tag does not end. Its cost grows with
// the text it reads, which is the rest of the text for a tag that never ends.
bool ReadTag(const QString &t, int lt, FormTag &tag);

// Where every tag of a text ends, as ReadTag finds it, worked out in one
// pass: a page full of tags that never end ("a<b a<b ...") would otherwise
// have each of them read to the end of the text.
class TagEnds
{
public:
    explicit TagEnds(const QString &t);
    // The end ReadTag gives the tag at lt (after its ">"), or -1 when it
    // gives none.
    int End(int lt) const;

private:
    std::vector<int> m_starts; // every "<" followed by a letter or "/" and a letter
    std::vector<int> m_ends;
};

// Hands the tags of a text in order to visit, as a browser tokenises it:
// comments, declarations and the contents of script, style, textarea and
// title are skipped (the raw-text element's own start and end tags are kept).
// A "<" whose tag does not end is passed over and the scan goes on after it.
// Stops when visit returns false. Linear in the length of the text.
void ScanTags(const QString &t, const std::function<bool(const FormTag &)> &visit);

} // namespace vt::editor
