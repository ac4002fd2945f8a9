#pragma once
// Part of the data kit's reading, shared by both engines' row readers.
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kit {

// Repeated texts of a column (units, currency names, flags, object paths)
// share one QString, which saves most of the allocations of a large read.
// A small direct-mapped cache; a column whose texts rarely repeat stops
// using it after a while.
class TextInterner {
public:
    // Fills an empty cell with the text; repeated texts share one QString.
    void put(QVariant* cell, const char* data, int size)
    {
        // The first texts of a column go as they are: a detail read on every
        // move of its master holds a handful of rows, and making the slots
        // would cost more than the texts.
        if (m_off || size > 64 || m_plain < kPlainFirst) {
            if (m_plain < kPlainFirst)
                ++m_plain;
            new (cell) QVariant(QString::fromUtf8(data, size));
            return;
        }
        if (m_slots.empty())
            m_slots.resize(kSlots);
        uint32_t h = 2166136261u ^ uint32_t(size);
        for (int i = 0; i < size; ++i)
            h = (h ^ uint8_t(data[i])) * 16777619u;
        Slot& slot = m_slots[h & (kSlots - 1)];
        ++m_lookups;
        if (slot.size == size && slot.hash == h && std::memcmp(slot.bytes, data, size_t(size)) == 0) {
            ++m_hits;
            new (cell) QVariant(slot.text);
            return;
        }
        slot.size = size;
        slot.hash = h;
        std::memcpy(slot.bytes, data, size_t(size));
        slot.text = QString::fromUtf8(data, size);
        new (cell) QVariant(slot.text);
        if (m_lookups == 4096 && m_hits < 1024)
            m_off = true;
    }

private:
    static constexpr size_t kSlots = 256;
    static constexpr int kPlainFirst = 64;
    struct Slot {
        int size = -1;
        uint32_t hash = 0;
        char bytes[64];
        QString text;
    };
    std::vector<Slot> m_slots;
    int m_lookups = 0;
    int m_hits = 0;
    int m_plain = 0;
    bool m_off = false;
};

} // namespace kit
