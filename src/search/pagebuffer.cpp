#include "search/pagebuffer.h"

#include <algorithm>
#include <cstring>

namespace tunetrawl {

void PageBuffer::clear()
{
    *this = PageBuffer();
}

void PageBuffer::append(QStringView chunk)
{
    m_text.append(chunk);
}

void PageBuffer::dropConsumed()
{
    // Copy the rest only when it is no bigger than what it frees: amortised O(1) per
    // consumed character, and the buffer stays below twice the rest.
    if (m_head == 0 || m_head < size())
        return;
    const qsizetype shift = m_head;
    const qsizetype rest = size();
    // Moved to the front in place: the storage is reused by the next chunk instead of
    // being allocated again for every chunk.
    QChar *data = m_text.data();
    std::memmove(data, data + shift, size_t(rest) * sizeof(QChar));
    m_text.truncate(rest);
    // Give back what a long stretch without cuttable anchors made the buffer grow to.
    if (m_text.capacity() > kKeptCapacity && m_text.capacity() > 4 * rest)
        m_text.squeeze();
    m_head = 0;
    m_anchorFrom = std::max<qsizetype>(0, m_anchorFrom - shift);
    for (Search *s : {&m_anchor, &m_equals, &m_restClose, &m_addressEnd, &m_textClose, &m_quote}) {
        s->from = std::max<qsizetype>(0, s->from - shift);
        s->scanned = std::max<qsizetype>(0, s->scanned - shift);
        if (s->found >= 0) {
            s->found -= shift;
            if (s->found < 0) // behind the rest: forget it
                *s = Search();
        }
    }
}

} // namespace tunetrawl
