#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

namespace mw::serialization {

namespace detail {

/// Slot contents of a set: the key alone.
template <class Key, class Mapped>
struct FlatSlot {
    using Type = std::pair<const Key, Mapped>;
    static const Key& KeyOf(const Type& value) noexcept { return value.first; }
};

template <class Key>
struct FlatSlot<Key, void> {
    using Type = const Key;
    static const Key& KeyOf(const Type& value) noexcept { return value; }
};

/// Where an empty table points its control bytes: one empty slot, so that a lookup needs
/// no test for a table that never allocated.
inline constexpr std::uint8_t kEmptyFlatControl[1] = {0};

/// The finaliser of MurmurHash3: every bit of the result depends on every bit of `x`.
constexpr std::uint64_t MixBits(std::uint64_t x) noexcept
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

/// A salt for each table that allocates, different from those of the tables before it.
inline std::uint64_t NextFlatTableSalt() noexcept
{
    static std::atomic<std::uint64_t> count{0};
    return count.fetch_add(1, std::memory_order_relaxed) * 0x9e3779b97f4a7c15ULL;
}

}  // namespace detail

/// A hash table that keeps keys and values inline, in one array of slots, with linear
/// probing and deletion by backward shift (no tombstones). A lookup touches a control byte
/// per probed slot (a few bits of the hash), so that most keys are never compared. The
/// capacity need not be a power of two (the home slot is a multiply-shift of the hash), so
/// that a table reserved for a known count holds little more than that count.
///
/// Unlike std::unordered_map, entries move: any insert may move all of them (growth) and
/// any erase may move others of its probe chain. No reference, pointer or iterator survives
/// an insert or an erase, and erasing while iterating is not supported (erase by iterator
/// returns nothing for that reason).
///
/// `Mapped` void makes a set. The slot index is taken from a mix of the hash with a salt of
/// the table's own, so a hash that differs only in some bits still spreads, and a hash that
/// does not spread at all only makes probing slow. The salt gives each table its own order of
/// slots: filled in the iteration order of another table, a table that shared that order
/// would get its keys sorted by home slot, which packs the first ones into one long probe
/// chain while the table is small and makes filling it quadratic.
template <class Key, class Mapped, class Hash>
class FlatIdTable {
    using Slot = detail::FlatSlot<Key, Mapped>;

public:
    using key_type = Key;
    using mapped_type = Mapped;
    using value_type = typename Slot::Type;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using hasher = Hash;
    using reference = value_type&;
    using const_reference = const value_type&;

    static_assert(std::is_nothrow_move_constructible_v<std::remove_const_t<value_type>> ||
                      std::is_nothrow_copy_constructible_v<std::remove_const_t<value_type>>,
                  "entries move on growth and erase; their moves must not throw");

    template <bool Const>
    class Iterator {
        using Table = std::conditional_t<Const, const FlatIdTable, FlatIdTable>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = FlatIdTable::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;

        Iterator() = default;
        /// Every iterator reads as a const one.
        template <bool OtherConst, class = std::enable_if_t<Const && !OtherConst>>
        Iterator(const Iterator<OtherConst>& other) noexcept : m_table(other.m_table), m_index(other.m_index)
        {
        }

        reference operator*() const noexcept { return m_table->m_slots[m_index]; }
        pointer operator->() const noexcept { return &m_table->m_slots[m_index]; }
        Iterator& operator++() noexcept
        {
            m_index = m_table->NextOccupied(m_index + 1);
            return *this;
        }
        Iterator operator++(int) noexcept
        {
            Iterator previous = *this;
            ++*this;
            return previous;
        }
        template <bool OtherConst>
        bool operator==(const Iterator<OtherConst>& other) const noexcept
        {
            return m_index == other.m_index;
        }

    private:
        friend class FlatIdTable;
        template <bool>
        friend class Iterator;

        Iterator(Table* table, std::size_t index) noexcept : m_table(table), m_index(index) {}

        Table* m_table = nullptr;
        std::size_t m_index = 0;
    };

    /// A set hands out its keys read-only through both kinds of iterator.
    using iterator = std::conditional_t<std::is_void_v<Mapped>, Iterator<true>, Iterator<false>>;
    using const_iterator = Iterator<true>;

    FlatIdTable() noexcept = default;
    FlatIdTable(std::initializer_list<std::remove_const_t<value_type>> values)
    {
        reserve(values.size());
        for (const auto& value : values) {
            insert(value);
        }
    }
    template <class InputIt>
    FlatIdTable(InputIt first, InputIt last)
    {
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<InputIt>::iterator_category>) {
            reserve(std::size_t(std::distance(first, last)));
        }
        insert(first, last);
    }
    FlatIdTable(const FlatIdTable& other) { CopyFrom(other); }
    FlatIdTable(FlatIdTable&& other) noexcept { Steal(other); }
    FlatIdTable& operator=(const FlatIdTable& other)
    {
        if (this != &other) {
            FlatIdTable copy(other);
            swap(copy);
        }
        return *this;
    }
    FlatIdTable& operator=(FlatIdTable&& other) noexcept
    {
        if (this != &other) {
            Release();
            Steal(other);
        }
        return *this;
    }
    ~FlatIdTable() { Release(); }

    void swap(FlatIdTable& other) noexcept
    {
        std::swap(m_slots, other.m_slots);
        std::swap(m_control, other.m_control);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_size, other.m_size);
        std::swap(m_salt, other.m_salt);
    }
    friend void swap(FlatIdTable& a, FlatIdTable& b) noexcept { a.swap(b); }

    iterator begin() noexcept { return iterator(this, NextOccupied(0)); }
    const_iterator begin() const noexcept { return const_iterator(this, NextOccupied(0)); }
    const_iterator cbegin() const noexcept { return begin(); }
    iterator end() noexcept { return iterator(this, Capacity()); }
    const_iterator end() const noexcept { return const_iterator(this, Capacity()); }
    const_iterator cend() const noexcept { return end(); }

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    /// Slots held (zero before the first insert or reserve).
    std::size_t capacity() const noexcept { return m_capacity; }

    /// Room for `count` entries in all without growing.
    void reserve(std::size_t count)
    {
        const std::size_t needed = CapacityFor(count);
        if (needed > capacity()) {
            Rehash(needed);
        }
    }

    /// Fetches the place where the key's probe starts into the cache, for an insert or a
    /// lookup of the key soon after. Changes nothing.
    void Prefetch(const Key& key) const noexcept
    {
        if (m_slots != nullptr) {
            const std::size_t index = HomeOf(Fold(Hash()(key)));
            __builtin_prefetch(m_control + index);
            __builtin_prefetch(m_slots + index);
        }
    }

    /// Destroys every entry; a large table also gives its slots back, so that a table that
    /// once held many entries does not stay large (and slow to iterate) for good.
    void clear() noexcept
    {
        if (capacity() > kKeptCapacity) {
            Release();
            return;
        }
        DestroyEntries();
        if (m_slots != nullptr) {
            std::memset(m_control, 0, capacity());
        }
        m_size = 0;
    }

    iterator find(const Key& key) noexcept { return iterator(this, FindIndex(key)); }
    const_iterator find(const Key& key) const noexcept { return const_iterator(this, FindIndex(key)); }
    std::size_t count(const Key& key) const noexcept { return FindIndex(key) != Capacity() ? 1 : 0; }
    bool contains(const Key& key) const noexcept { return FindIndex(key) != Capacity(); }

    /// Map: adds (key, Mapped(args...)) unless the key is there.
    template <class... Args, class M = Mapped, class = std::enable_if_t<!std::is_void_v<M>>>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args)
    {
        return Emplace(key, std::piecewise_construct, std::forward_as_tuple(key),
                       std::forward_as_tuple(std::forward<Args>(args)...));
    }
    template <class V, class M = Mapped, class = std::enable_if_t<!std::is_void_v<M>>>
    std::pair<iterator, bool> emplace(const Key& key, V&& value)
    {
        return try_emplace(key, std::forward<V>(value));
    }
    template <class M = Mapped, class = std::enable_if_t<!std::is_void_v<M>>>
    std::pair<iterator, bool> insert(const std::pair<const Key, M>& value)
    {
        return try_emplace(value.first, value.second);
    }
    template <class M = Mapped, class = std::enable_if_t<!std::is_void_v<M>>>
    std::pair<iterator, bool> insert(std::pair<const Key, M>&& value)
    {
        return try_emplace(value.first, std::move(value.second));
    }
    template <class V, class M = Mapped, class = std::enable_if_t<!std::is_void_v<M>>>
    std::pair<iterator, bool> insert_or_assign(const Key& key, V&& value)
    {
        auto result = try_emplace(key, std::forward<V>(value));
        if (!result.second) {
            result.first->second = std::forward<V>(value);
        }
        return result;
    }
    template <class M = Mapped, class = std::enable_if_t<!std::is_void_v<M>>>
    M& operator[](const Key& key)
    {
        return try_emplace(key).first->second;
    }
    /// Fails with std::out_of_range for a key that is not there.
    template <class M = Mapped, class = std::enable_if_t<!std::is_void_v<M>>>
    M& at(const Key& key)
    {
        const std::size_t index = FindIndex(key);
        if (index == Capacity()) {
            throw std::out_of_range("FlatIdTable::at");
        }
        return m_slots[index].second;
    }
    template <class M = Mapped, class = std::enable_if_t<!std::is_void_v<M>>>
    const M& at(const Key& key) const
    {
        const std::size_t index = FindIndex(key);
        if (index == Capacity()) {
            throw std::out_of_range("FlatIdTable::at");
        }
        return m_slots[index].second;
    }

    /// Set: adds the key unless it is there.
    template <class M = Mapped, class = std::enable_if_t<std::is_void_v<M>>>
    std::pair<iterator, bool> insert(const Key& key)
    {
        return Emplace(key, key);
    }
    template <class M = Mapped, class = std::enable_if_t<std::is_void_v<M>>>
    std::pair<iterator, bool> emplace(const Key& key)
    {
        return Emplace(key, key);
    }

    template <class InputIt>
    void insert(InputIt first, InputIt last)
    {
        for (; first != last; ++first) {
            insert(*first);
        }
    }

    /// Removes the key, if there; the number removed.
    std::size_t erase(const Key& key) noexcept
    {
        const std::size_t index = FindIndex(key);
        if (index == Capacity()) {
            return 0;
        }
        EraseAt(index);
        return 1;
    }
    /// Removes the entry; every iterator is invalid after (other entries may have moved).
    void erase(const_iterator position) noexcept { EraseAt(position.m_index); }
    template <class It = iterator, class = std::enable_if_t<!std::is_same_v<It, const_iterator>>>
    void erase(iterator position) noexcept
    {
        EraseAt(position.m_index);
    }

    /// Erases every entry for which `predicate(entry)` holds, each entry seen once; the
    /// number erased. The way to erase while walking the table: the walk starts after an
    /// empty slot, which no backward shift crosses, so a shift moves only entries not yet
    /// seen, into the slot just erased or later ones.
    template <class Predicate>
    friend std::size_t erase_if(FlatIdTable& table, Predicate predicate)
    {
        if (table.m_size == 0) {
            return 0;
        }
        const std::size_t capacity = table.Capacity();
        std::size_t start = 0;
        while (table.m_control[start] != kEmpty) {
            ++start;
        }
        std::size_t erased = 0;
        std::size_t index = start;
        for (std::size_t step = 1; step <= capacity; ++step) {
            index = table.Next(index);
            // A shift may bring an entry not seen yet into the erased slot: look again.
            while (table.m_control[index] != kEmpty && predicate(std::as_const(table.m_slots[index]))) {
                table.EraseAt(index);
                ++erased;
            }
        }
        return erased;
    }

    /// Same keys (and, for a map, equal values), whatever the order of the slots.
    friend bool operator==(const FlatIdTable& a, const FlatIdTable& b)
    {
        if (a.size() != b.size()) {
            return false;
        }
        for (const auto& value : a) {
            const std::size_t index = b.FindIndex(Slot::KeyOf(value));
            if (index == b.Capacity()) {
                return false;
            }
            if constexpr (!std::is_void_v<Mapped>) {
                if (!(b.m_slots[index].second == value.second)) {
                    return false;
                }
            }
        }
        return true;
    }
    friend bool operator!=(const FlatIdTable& a, const FlatIdTable& b) { return !(a == b); }

private:
    using Stored = std::remove_const_t<value_type>;
    /// Control byte of an empty slot; an occupied one has the high bit set and seven bits
    /// of the hash below it.
    static constexpr std::uint8_t kEmpty = 0;
    static constexpr std::size_t kMinCapacity = 8;
    static constexpr std::size_t kKeptCapacity = 64;

    /// At most three entries in four slots. The slots are probed one by one, so a key that
    /// is not there (every insert) walks about 8 slots at this load and 32 at seven in eight;
    /// fewer entries would cost more memory than a node per entry for large values.
    static bool IsOverloaded(std::size_t entries, std::size_t capacity) noexcept
    {
        return entries * 4 > capacity * 3;
    }
    static std::size_t CapacityFor(std::size_t entries) noexcept
    {
        if (entries == 0) {
            return 0;
        }
        const std::size_t capacity = (entries * 4 + 2) / 3;
        return capacity < kMinCapacity ? kMinCapacity : capacity;
    }

    /// Capacity() of an empty table is 0 too, so that end() and "not found" agree.
    std::size_t Capacity() const noexcept { return capacity(); }

    /// The top bits choose the home slot, the low seven the control byte.
    std::uint64_t Fold(std::size_t hash) const noexcept { return detail::MixBits(std::uint64_t(hash) ^ m_salt); }
    /// The top 32 bits of the fold scaled to the capacity (below 2^32 slots).
    std::size_t HomeOf(std::uint64_t folded) const noexcept
    {
        return std::size_t(((folded >> 32) * std::uint64_t(m_capacity)) >> 32);
    }
    std::size_t Next(std::size_t index) const noexcept { return index + 1 == m_capacity ? 0 : index + 1; }
    /// Steps from `from` forward to `to`, around the end of the slots.
    std::size_t Distance(std::size_t from, std::size_t to) const noexcept
    {
        return to >= from ? to - from : to + m_capacity - from;
    }
    static std::uint8_t ControlOf(std::uint64_t folded) noexcept { return std::uint8_t(0x80u | (folded & 0x7fu)); }

    std::size_t NextOccupied(std::size_t index) const noexcept
    {
        const std::size_t end = Capacity();
        while (index < end && m_control[index] == kEmpty) {
            ++index;
        }
        return index;
    }

    std::size_t FindIndex(const Key& key) const noexcept
    {
        if (m_size == 0) {
            return Capacity();
        }
        const std::uint64_t folded = Fold(Hash()(key));
        const std::uint8_t control = ControlOf(folded);
        for (std::size_t index = HomeOf(folded);; index = Next(index)) {
            const std::uint8_t found = m_control[index];
            if (found == kEmpty) {
                return Capacity();
            }
            if (found == control && Slot::KeyOf(m_slots[index]) == key) {
                return index;
            }
        }
    }

    template <class... Args>
    std::pair<iterator, bool> Emplace(const Key& key, Args&&... args)
    {
        const std::size_t hash = Hash()(key);
        if (m_slots == nullptr) {
            // The first block comes with the salt that the fold below uses.
            Rehash(CapacityFor(1));
        }
        std::uint64_t folded = Fold(hash);
        const std::uint8_t control = ControlOf(folded);
        std::size_t index = HomeOf(folded);
        for (; m_control[index] != kEmpty; index = Next(index)) {
            if (m_control[index] == control && Slot::KeyOf(m_slots[index]) == key) {
                return {iterator(this, index), false};
            }
        }
        if (IsOverloaded(m_size + 1, Capacity())) {
            const std::size_t doubled = Capacity() * 2;
            const std::size_t needed = CapacityFor(m_size + 1);
            Rehash(needed > doubled ? needed : doubled);
            index = FreeSlotFor(folded);
        }
        ::new (static_cast<void*>(m_slots + index)) Stored(std::forward<Args>(args)...);
        m_control[index] = control;
        ++m_size;
        return {iterator(this, index), true};
    }

    std::size_t FreeSlotFor(std::uint64_t folded) const noexcept
    {
        std::size_t index = HomeOf(folded);
        while (m_control[index] != kEmpty) {
            index = Next(index);
        }
        return index;
    }

    /// Backward shift: later entries of the probe chain that may live at the freed slot
    /// move up, so that no lookup meets a hole before its key.
    void EraseAt(std::size_t hole) noexcept
    {
        Destroy(hole);
        m_control[hole] = kEmpty;
        --m_size;
        for (std::size_t index = Next(hole); m_control[index] != kEmpty; index = Next(index)) {
            const std::size_t home = HomeOf(Fold(Hash()(Slot::KeyOf(m_slots[index]))));
            // The entry may move to the hole when its home is not after the hole, walking
            // the chain cyclically from the hole to the entry.
            if (Distance(home, index) >= Distance(hole, index)) {
                MoveSlot(index, hole);
                hole = index;
            }
        }
    }

    void MoveSlot(std::size_t from, std::size_t to) noexcept
    {
        ::new (static_cast<void*>(m_slots + to)) Stored(std::move_if_noexcept(AsStored(from)));
        m_control[to] = m_control[from];
        Destroy(from);
        m_control[from] = kEmpty;
    }

    Stored& AsStored(std::size_t index) noexcept { return m_slots[index]; }
    void Destroy(std::size_t index) noexcept { std::destroy_at(&AsStored(index)); }

    static std::size_t SlotBytes(std::size_t capacity) noexcept
    {
        const std::size_t bytes = capacity * sizeof(Stored);
        return (bytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    }
    /// Slots and control bytes in one block.
    static void* Allocate(std::size_t capacity)
    {
        return ::operator new(SlotBytes(capacity) + capacity, std::align_val_t(alignof(Stored)));
    }
    static void Deallocate(void* block) noexcept { ::operator delete(block, std::align_val_t(alignof(Stored))); }

    void Rehash(std::size_t capacity)
    {
        void* block = Allocate(capacity);
        Stored* slots = static_cast<Stored*>(block);
        std::uint8_t* control = static_cast<std::uint8_t*>(block) + SlotBytes(capacity);
        std::memset(control, 0, capacity);
        FlatIdTable fresh;
        fresh.m_slots = slots;
        fresh.m_control = control;
        fresh.m_capacity = capacity;
        // A table keeps its salt as it grows (its entries then move in the new order of
        // their homes, which spreads them), and takes a new one with its first block.
        fresh.m_salt = m_slots != nullptr ? m_salt : detail::NextFlatTableSalt();
        for (std::size_t index = 0, end = Capacity(); index < end; ++index) {
            if (m_control[index] == kEmpty) {
                continue;
            }
            const std::uint64_t folded = Fold(Hash()(Slot::KeyOf(m_slots[index])));
            const std::size_t target = fresh.FreeSlotFor(folded);
            ::new (static_cast<void*>(fresh.m_slots + target)) Stored(std::move_if_noexcept(AsStored(index)));
            fresh.m_control[target] = m_control[index];
            ++fresh.m_size;
        }
        swap(fresh);
    }

    void DestroyEntries() noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<Stored>) {
            for (std::size_t index = 0, end = Capacity(); index < end && m_size != 0; ++index) {
                if (m_control[index] != kEmpty) {
                    Destroy(index);
                    m_control[index] = kEmpty;
                    --m_size;
                }
            }
        }
        m_size = 0;
    }

    void Release() noexcept
    {
        if (m_slots == nullptr) {
            return;
        }
        DestroyEntries();
        Deallocate(m_slots);
        ResetEmpty();
    }

    void ResetEmpty() noexcept
    {
        m_slots = nullptr;
        m_control = const_cast<std::uint8_t*>(detail::kEmptyFlatControl);
        m_capacity = 0;
        m_size = 0;
    }

    void Steal(FlatIdTable& other) noexcept
    {
        m_slots = other.m_slots;
        m_control = other.m_control;
        m_capacity = other.m_capacity;
        m_size = other.m_size;
        m_salt = other.m_salt;
        other.ResetEmpty();
    }

    /// The same slots as `other`: no rehash, and the copy iterates in the same order.
    void CopyFrom(const FlatIdTable& other)
    {
        if (other.m_slots == nullptr) {
            return;
        }
        const std::size_t capacity = other.Capacity();
        void* block = Allocate(capacity);
        FlatIdTable copy;
        copy.m_slots = static_cast<Stored*>(block);
        copy.m_control = static_cast<std::uint8_t*>(block) + SlotBytes(capacity);
        copy.m_capacity = other.m_capacity;
        copy.m_salt = other.m_salt;
        std::memset(copy.m_control, 0, capacity);
        // A throwing copy leaves `copy` with the entries made so far, which it destroys.
        for (std::size_t index = 0; index < capacity; ++index) {
            if (other.m_control[index] != kEmpty) {
                ::new (static_cast<void*>(copy.m_slots + index)) Stored(other.m_slots[index]);
                copy.m_control[index] = other.m_control[index];
                ++copy.m_size;
            }
        }
        swap(copy);
    }

    Stored* m_slots = nullptr;
    std::uint8_t* m_control = const_cast<std::uint8_t*>(detail::kEmptyFlatControl);
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    /// Mixed into every hash; chosen with the first block (see Rehash).
    std::uint64_t m_salt = 0;
};

}  // namespace mw::serialization
