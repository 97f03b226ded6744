#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace tunetrawl {

class PageBuffer;

// Characters of an address or text handed on as a view. Grown, never shrunk: filling it
// again costs no call into the string library, as resizing a QString for every anchor did.
struct WideText
{
    std::vector<char16_t> storage;
    qsizetype size = 0;

    char16_t *room(qsizetype n)
    {
        if (qsizetype(storage.size()) < n)
            storage.resize(size_t(std::max(n, 2 * qsizetype(storage.size()))));
        return storage.data();
    }
    QStringView view() const { return QStringView(storage.data(), size); }
};

// The address of an anchor the literal scanner found, decoded only when asked for: most
// anchors are dropped on the extension at its end, which nearly always reads the same
// in the page's bytes.
class AnchorAddress final
{
public:
    // Defined with PageBuffer.
    inline AnchorAddress(PageBuffer &page, QByteArrayView bytes);

    // The bytes as the page sent them.
    QByteArrayView bytes() const { return m_bytes; }
    // Whether each ASCII byte reads as that character and no other byte reads as one.
    bool asciiBytesAreCharacters() const { return m_asciiBytesAreCharacters; }
    // The decoded address; valid until the scanner goes on.
    QStringView text();

private:
    PageBuffer &m_page;
    QByteArrayView m_bytes;
    QStringView m_text;
    bool m_asciiBytesAreCharacters;
    bool m_decoded = false;
};

// The text of an anchor a scanner found, decoded only when asked for: most anchors of a
// result page are dropped on their address alone, and decoding every text would cost
// more than finding the anchors.
class AnchorText
{
public:
    // Whether the decoded text may hold the ASCII character `c`: false only when it
    // surely does not.
    virtual bool mayContain(char c) const = 0;
    // The decoded text; valid until the scanner goes on.
    virtual QStringView text() = 0;

protected:
    ~AnchorText() = default;
};

// A text that is decoded already.
class DecodedAnchorText final : public AnchorText
{
public:
    explicit DecodedAnchorText(QStringView text) : m_text(text) {}
    bool mayContain(char c) const override { return m_text.contains(QLatin1Char(c)); }
    QStringView text() override { return m_text; }

private:
    QStringView m_text;
};

} // namespace tunetrawl
