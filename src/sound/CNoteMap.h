#pragma once
// A map from MIDI note number (0..127) to an int, as the keyboard view keeps
// its two note maps (m_mapVelocity: note -> velocity, m_mapNoteOn: note -> 1
// or 0). It reads like std::map<int, int> (operator[], erase, count, find,
// iteration in note order with .first and .second) but lives in a fixed
// array of 128 entries: inserting and erasing never allocate or free, so the
// audio callback may empty a map it has taken under the note lock.
//
// A note number outside 0..127 (a MIDI data byte has 7 bits) is never kept:
// operator[] hands out a scratch slot for it, and count/find do not see it.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <utility>

class CNoteMap {
public:
    static constexpr int kNotes = 128;
    using key_type = int;
    using mapped_type = int;
    using value_type = std::pair<int, int>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<int, int>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::pair<int, int>;

        const_iterator() = default;
        std::pair<int, int> operator*() const { return {m_nNote, m_pMap->m_nValue[m_nNote]}; }
        // For it->first and it->second.
        struct Arrow {
            std::pair<int, int> entry;
            const std::pair<int, int>* operator->() const { return &entry; }
        };
        Arrow operator->() const { return {**this}; }
        const_iterator& operator++() {
            m_nNote = m_pMap->NextFrom(m_nNote + 1);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_nNote == other.m_nNote; }

    private:
        friend class CNoteMap;
        const_iterator(const CNoteMap* map, int note) : m_pMap(map), m_nNote(note) {}
        const CNoteMap* m_pMap = nullptr;
        int m_nNote = kNotes;  // kNotes: the end
    };
    using iterator = const_iterator;

    CNoteMap() = default;
    CNoteMap(std::initializer_list<std::pair<int, int>> entries) {
        for (const auto& [note, value] : entries) (*this)[note] = value;
    }

    // The entry of `note`, made with the value 0 if it was not there.
    int& operator[](int note) {
        if (!IsNote(note)) {
            m_nScratch = 0;
            return m_nScratch;
        }
        if (!Has(note)) {
            Word(note) |= Bit(note);
            m_nValue[note] = 0;
        }
        return m_nValue[note];
    }
    size_t erase(int note) {
        if (!IsNote(note) || !Has(note)) return 0;
        Word(note) &= ~Bit(note);
        return 1;
    }
    // Removes the entry at `it`; returns the next one.
    const_iterator erase(const_iterator it) {
        const int note = it.m_nNote;
        erase(note);
        return {this, NextFrom(note + 1)};
    }
    void clear() { m_nPresent[0] = m_nPresent[1] = 0; }

    size_t count(int note) const { return IsNote(note) && Has(note) ? 1 : 0; }
    bool contains(int note) const { return count(note) != 0; }
    const_iterator find(int note) const { return count(note) ? const_iterator(this, note) : end(); }
    size_t size() const {
        return size_t(std::popcount(m_nPresent[0]) + std::popcount(m_nPresent[1]));
    }
    bool empty() const { return (m_nPresent[0] | m_nPresent[1]) == 0; }

    const_iterator begin() const { return {this, NextFrom(0)}; }
    const_iterator end() const { return {this, kNotes}; }

    friend bool operator==(const CNoteMap& a, const CNoteMap& b) {
        if (a.m_nPresent[0] != b.m_nPresent[0] || a.m_nPresent[1] != b.m_nPresent[1]) return false;
        for (auto [note, value] : a)
            if (b.m_nValue[note] != value) return false;
        return true;
    }
    // Tests write the expected maps as std::map.
    friend bool operator==(const CNoteMap& a, const std::map<int, int>& b) {
        if (a.size() != b.size()) return false;
        for (const auto& [note, value] : b)
            if (!a.count(note) || a.m_nValue[note] != value) return false;
        return true;
    }

private:
    static bool IsNote(int note) { return note >= 0 && note < kNotes; }
    static uint64_t Bit(int note) { return uint64_t(1) << (note & 63); }
    uint64_t& Word(int note) { return m_nPresent[note >> 6]; }
    bool Has(int note) const { return (m_nPresent[note >> 6] & Bit(note)) != 0; }
    // The first present note at or after `from`; kNotes when there is none.
    int NextFrom(int from) const {
        for (int w = from >> 6; w < 2; ++w) {
            uint64_t bits = m_nPresent[w];
            if (w == from >> 6) bits &= ~uint64_t(0) << (from & 63);
            if (bits) return w * 64 + std::countr_zero(bits);
        }
        return kNotes;
    }

    uint64_t m_nPresent[2] = {0, 0};  // bit n: note n has an entry
    int m_nValue[kNotes] = {};
    int m_nScratch = 0;  // what operator[] hands out for a note outside 0..127
};
