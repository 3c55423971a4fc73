// Record counters of one channel of a tagged session file: the sample
// records that delivered its values and the clock errors that rejected them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "qel_types.h"

// Error lists: the first 100 entries are values (file offsets), the 101st
// error appends 101 and every later one adds 1 to element 100, which then
// holds the total.
void RegistraErroreInLista(std::vector<u64>& list, u64 value);
// Errors recorded in a list: its entries, or element 100 once it has more.
u64 TotaleErroriLista(const std::vector<u64>& list);

struct SStatMisura {
    SStatMisura();
    virtual ~SStatMisura();

    virtual void IncrNumS();
    virtual void IncrNumM();
    virtual void IncrNumA();
    virtual void IncrNumG();
    virtual void AddErrClk(u64 offset);

    // The channel's figures, on the current line (see the report).
    void StampaStatMisura(std::ostream& out) const;
    // title, total, and the first 100 entries in hexadecimal, a run of
    // consecutive values showing only its first one; nothing for an empty
    // list. Leaves '0' as the stream's fill character.
    static void StampaErr(const std::string& title, const std::vector<u64>& errors, std::ostream& out);

    u64 m_numS;  // single-value records
    u64 m_numM;  // multi-value records
    u64 m_numA;  // values of acquisition-descriptor records
    u64 m_numG;  // values of group records
    std::vector<u64> m_errClk;
};
