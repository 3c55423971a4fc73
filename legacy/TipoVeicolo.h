// Vehicle type of a legacy run file, and the base of the run file model that
// refers to it.
#pragma once

class CTipoVeicolo {
  public:
    enum TipoVeicolo { KART = 0, AUTO = 1, BIKE = 2, BOAT = 3, DRAGSTER = 4 };
    enum TipoKart { KART_0 = 0, KART_1 = 1 };
    enum TipoAuto { AUTO_0 = 0, AUTO_1 = 1 };
    enum TipoBike { BIKE_0 = 0, BIKE_1 = 1 };
    enum TipoBoat { BOAT_0 = 0 };
    enum TipoDrag { DRAG_0 = 0, DRAG_1 = 1, DRAG_2 = 2, DRAG_3 = 3 };

    // Kind and subtype clamped into range; the other subtypes 0.
    CTipoVeicolo(int kind, int subtype);
    // Copies the kind and the subtypes, not the splash flag.
    CTipoVeicolo& operator=(const CTipoVeicolo& other);

    bool GetShowSplashScreen() const { return m_bShowSplash; }
    void SetShowSplashScreen(bool on) { m_bShowSplash = on; }

    int GetTipoVeicolo() const { return m_tipo; }
    void SetTipoVeicolo(int kind) { m_tipo = kind; }  // not clamped
    // Subtype of the current or the given kind; 0 for a kind out of range.
    int GetSubTipoVeicolo() const { return GetSubTipoVeicolo(m_tipo); }
    int GetSubTipoVeicolo(int kind) const;
    // Not clamped; a kind out of range stores nothing.
    void SetSubTipoVeicolo(int subtype) { SetSubTipoVeicolo(m_tipo, subtype); }
    void SetSubTipoVeicolo(int kind, int subtype);

    static int AssicuraTipoVeicolo(int v);
    static int AssicuraTipoKart(int v);
    static int AssicuraTipoAuto(int v);
    static int AssicuraTipoBike(int v);
    static int AssicuraTipoBoat(int v);
    static int AssicuraTipoDragster(int v);

  private:
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    int* Sub(int kind);

    bool m_bShowSplash;
    int m_tipo;
    int m_sub[5];  // kart, car, bike, boat, dragster
};

class CFileMvq {
  public:
    // Distance computation of a file's runs.
    enum TipoCalcoloSpazio {
        SPAZIO_NORMALE = -1,
        OTTAVO_MIGLIO = 0,
        QUARTO_MIGLIO = 1,
        PIEDI_330 = 2,
        PIEDI_500 = 3,
        METRI_150 = 4,
    };

    explicit CFileMvq(CTipoVeicolo& vehicle) : m_tipoVeicolo(vehicle) {}
    virtual ~CFileMvq() {}

  protected:
    CTipoVeicolo& m_tipoVeicolo;
};
