/*
 * Stores what the instrument reported about its serial number, firmware and display lines, then
 * emits changed naming that part, so a listener reads the stored values.
 */
#include "reply/instrument_model.h"

namespace nesmo {

void InstrumentModel::setSerialNumber(const QString& serial)
{
    serial_ = serial;
    emit changed(Part::SerialNumber);
}

void InstrumentModel::setFirmware(const QString& text, int version)
{
    firmwareText_ = text;
    firmware_ = version;
    // Emitted only after both fields are stored, so a listener calling olderFirmware() sees the
    // new version.
    emit changed(Part::Firmware);
}

void InstrumentModel::setDisplayLines(const QString& first, const QString& second)
{
    display_[0] = first;
    display_[1] = second;
    emit changed(Part::DisplayLines);
}

}  // namespace nesmo
