/*
 * Declares the enumerations of the client-dataset layer and TSet, a 64-bit mask over them with
 * include, exclude, union, difference and intersection. The bit of each value is its enumerator's
 * integer, so the order of the enumerators fixes both their int values and their bits.
 */
#pragma once
// Enumerations and small set type of the client-dataset layer, with the platform's names.

#include "platform/sql/FieldType.h"

#include <cstdint>
#include <initializer_list>

namespace zv {

// A set of enumeration values, as the platform's "set of" types: {pfInUpdate, pfInWhere}.
template <typename E> class TSet {
public:
    constexpr TSet() = default;
    // Duplicates in the list set the same bit once, so {a, a} equals {a}.
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items)
            m_bits |= bit(e);
    }
    constexpr bool contains(E e) const { return (m_bits & bit(e)) != 0; }
    constexpr bool empty() const { return m_bits == 0; }
    constexpr TSet& include(E e) {
        m_bits |= bit(e);
        return *this;
    }
    constexpr TSet& exclude(E e) {
        m_bits &= ~bit(e);
        return *this;
    }
    constexpr TSet operator+(TSet o) const { return fromBits(m_bits | o.m_bits); }
    // Values in this set and not in o: {a, b} - {b} is {a}.
    constexpr TSet operator-(TSet o) const { return fromBits(m_bits & ~o.m_bits); }
    // Intersection, as the platform writes it: {a, b} * {b, c} is {b}.
    constexpr TSet operator*(TSet o) const { return fromBits(m_bits & o.m_bits); }
    constexpr bool operator==(const TSet&) const = default;
    constexpr std::uint64_t bits() const { return m_bits; }

private:
    // An enumerator's value must be below 64 for its bit to fit.
    static constexpr std::uint64_t bit(E e) { return std::uint64_t(1) << static_cast<int>(e); }
    static constexpr TSet fromBits(std::uint64_t b) {
        TSet s;
        s.m_bits = b;
        return s;
    }
    std::uint64_t m_bits = 0;
};

// Inserting an enumerator shifts the values of all later ones.
enum TDataSetState : int {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};

enum TFieldKind : int { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TProviderFlag : int { pfInUpdate, pfInWhere, pfInKey, pfHidden };
using TProviderFlags = TSet<TProviderFlag>;

enum TUpdateStatus : int { usUnmodified, usModified, usInserted, usDeleted };
using TUpdateStatusSet = TSet<TUpdateStatus>;

enum TUpdateKind : int { ukModify, ukInsert, ukDelete };

enum TReconcileAction : int { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

enum TDataAction : int { daFail, daAbort, daRetry };

enum TLocateOption : int { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

enum TUpdateMode : int { upWhereAll, upWhereChanged, upWhereKeyOnly };

// Sixteen options, bits 0 to 15 in a TProviderOptions.
enum TProviderOption : int {
    poFetchBlobsOnDemand,
    poFetchDetailsOnDemand,
    poIncFieldProps,
    poCascadeDeletes,
    poCascadeUpdates,
    poReadOnly,
    poAllowMultiRecordUpdates,
    poDisableInserts,
    poDisableEdits,
    poDisableDeletes,
    poNoReset,
    poAutoRefresh,
    poPropogateChanges,
    poAllowCommandText,
    poRetainServerOrder,
    poUseQuoteChar
};
using TProviderOptions = TSet<TProviderOption>;

// Kinds of the blob sub-types written into data packets.
enum TBlobType : int { btBinary, btText, btGraphics };

} // namespace zv
