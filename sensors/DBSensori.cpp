/*
 * Builds the five tables of the sensor database together and frees them together: construction
 * allocates, destruction releases, and a failed allocation undoes the rest, so the pointers are
 * either all set or all null.
 */
#include "DBSensori.h"

#include <new>

CDBSensori::CDBSensori() {
    AllocRecordset();
}

CDBSensori::~CDBSensori() {
    FreeRecordset();
}

bool CDBSensori::AllocRecordset() {
    // Drops the old set first, so a repeated call leaks nothing.
    FreeRecordset();
    m_unitaBase = new (std::nothrow) CTsStringheUnita();
    m_unitaVisu = new (std::nothrow) CTsUnitaVisualizzate();
    m_convUnitaBase = new (std::nothrow) CTsConvUnitaBase();
    m_sensori = new (std::nothrow) CTsSensori();
    m_puntiSpezzate = new (std::nothrow) CTsPuntiSpezzate();
    if (m_unitaBase != nullptr && m_unitaVisu != nullptr && m_convUnitaBase != nullptr &&
        m_sensori != nullptr && m_puntiSpezzate != nullptr)
        return true;
    FreeRecordset();
    return false;
}

void CDBSensori::FreeRecordset() {
    delete m_unitaBase;
    delete m_unitaVisu;
    delete m_convUnitaBase;
    delete m_sensori;
    delete m_puntiSpezzate;
    m_unitaBase = nullptr;
    m_unitaVisu = nullptr;
    m_convUnitaBase = nullptr;
    m_sensori = nullptr;
    m_puntiSpezzate = nullptr;
}
