// Corrections of a pressure for the barometric pressure p.
#pragma once

#include <string>

class CScaler {
  public:
    explicit CScaler(float p) : m_fPressioneBarometrica(p) {}
    virtual ~CScaler() = default;

    virtual float PerformScaling(float x) = 0;
    virtual std::string GetMethod() = 0;
    float* GetPBarometricPressure() { return &m_fPressioneBarometrica; }

  protected:
    float m_fPressioneBarometrica;  // mbar for "percent" and "subtract"
};

// (p / 1010) x
class CScalerPercent1 : public CScaler {
  public:
    explicit CScalerPercent1(float p) : CScaler(p) {}
    float PerformScaling(float x) override;
    std::string GetMethod() override;
};

// p x
class CScalerPercent2 : public CScaler {
  public:
    explicit CScalerPercent2(float p) : CScaler(p) {}
    float PerformScaling(float x) override;
    std::string GetMethod() override;
};

// x - (1010 - p)
class CScalerDifference : public CScaler {
  public:
    explicit CScalerDifference(float p) : CScaler(p) {}
    float PerformScaling(float x) override;
    std::string GetMethod() override;
};
