// The compiled-in legacy sensor database: unit texts, displayed units, unit
// conversions, sensor records and broken lines, built whole on construction.
#pragma once

#include "TsConvUnitaBase.h"
#include "TsPuntiSpezzate.h"
#include "TsSensori.h"
#include "TsStringheUnita.h"
#include "TsUnitaVisualizzate.h"

class CDBSensori {
  public:
    CDBSensori();
    virtual ~CDBSensori();

    CDBSensori(const CDBSensori&) = delete;
    CDBSensori& operator=(const CDBSensori&) = delete;

    // Frees any tables, then builds all five; false (and nothing held) when one fails.
    bool AllocRecordset();
    void FreeRecordset();

    CTsStringheUnita* GetTsUnitaBase() const { return m_unitaBase; }
    CTsUnitaVisualizzate* GetTsUnitaVisu() const { return m_unitaVisu; }
    CTsConvUnitaBase* GetTsConvUnitaBase() const { return m_convUnitaBase; }
    CTsSensori* GetTsSensori() const { return m_sensori; }
    CTsPuntiSpezzate* GetTsPuntiSpezzate() const { return m_puntiSpezzate; }

  private:
    CTsStringheUnita* m_unitaBase = nullptr;
    CTsUnitaVisualizzate* m_unitaVisu = nullptr;
    CTsConvUnitaBase* m_convUnitaBase = nullptr;
    CTsSensori* m_sensori = nullptr;
    CTsPuntiSpezzate* m_puntiSpezzate = nullptr;
};
