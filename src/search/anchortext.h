#pragma once

#include <QString>
#include <QStringView>

namespace tunetrawl {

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
