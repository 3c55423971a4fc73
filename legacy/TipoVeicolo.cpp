/*
 * Keeps a vehicle kind and one subtype slot per kind, with the kind itself as the index into the
 * slots, so changing the kind keeps the other subtypes. The constructor clamps its input through
 * the Assicura functions, while later changes go in as given and only the slot index is checked.
 */
#include "TipoVeicolo.h"

// Out-of-range input lands on the nearest limit: kind 7 with subtype 9 becomes DRAGSTER with
// DRAG_3.
CTipoVeicolo::CTipoVeicolo(int kind, int subtype) : m_bShowSplash(true), m_tipo(AssicuraTipoVeicolo(kind)) {
    for (int& s : m_sub) s = 0;
    switch (m_tipo) {
        case KART:
            m_sub[KART] = AssicuraTipoKart(subtype);
            break;
        case AUTO:
            m_sub[AUTO] = AssicuraTipoAuto(subtype);
            break;
        case BIKE:
            m_sub[BIKE] = AssicuraTipoBike(subtype);
            break;
        case BOAT:
            m_sub[BOAT] = AssicuraTipoBoat(subtype);
            break;
        // The kind is already clamped, so only DRAGSTER reaches this branch.
        default:
            m_sub[DRAGSTER] = AssicuraTipoDragster(subtype);
            break;
    }
}

CTipoVeicolo& CTipoVeicolo::operator=(const CTipoVeicolo& other) {
    m_tipo = other.m_tipo;
    for (int i = 0; i < 5; ++i) m_sub[i] = other.m_sub[i];
    return *this;
}

int* CTipoVeicolo::Sub(int kind) {
    return kind >= KART && kind <= DRAGSTER ? &m_sub[kind] : nullptr;
}

int CTipoVeicolo::GetSubTipoVeicolo(int kind) const {
    return kind >= KART && kind <= DRAGSTER ? m_sub[kind] : 0;
}

void CTipoVeicolo::SetSubTipoVeicolo(int kind, int subtype) {
    if (int* s = Sub(kind)) *s = subtype;
}

int CTipoVeicolo::AssicuraTipoVeicolo(int v) {
    return Clamp(v, KART, DRAGSTER);
}
int CTipoVeicolo::AssicuraTipoKart(int v) {
    return Clamp(v, KART_0, KART_1);
}
int CTipoVeicolo::AssicuraTipoAuto(int v) {
    return Clamp(v, AUTO_0, AUTO_1);
}
int CTipoVeicolo::AssicuraTipoBike(int v) {
    return Clamp(v, BIKE_0, BIKE_1);
}
// Boats have a single subtype, so the argument is ignored.
int CTipoVeicolo::AssicuraTipoBoat(int) {
    return BOAT_0;
}
int CTipoVeicolo::AssicuraTipoDragster(int v) {
    return Clamp(v, DRAG_0, DRAG_3);
}
