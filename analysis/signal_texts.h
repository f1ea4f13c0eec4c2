#pragma once

#include <QString>

// Reason texts and emoji of the moment signals, picked by score band (a value
// at a band's lower limit belongs to that band).
namespace vantorel::analysis::SignalTexts {

QString visualSaliency(double score);
QString audioEnergy(double score);
QString audioTexture(double score);
QString motionIntensity(double score);
QString transformation(double score);
QString completeness(double score);

QString eyeEmoji();          // U+1F441
QString headphoneEmoji();    // U+1F3A7
QString speakerEmoji();      // U+1F50A
QString highVoltageEmoji();  // U+26A1 U+FE0F
QString sparklesEmoji();     // U+2728
QString checkMarkEmoji();    // U+2705
QString directHitEmoji();    // U+1F3AF

}  // namespace vantorel::analysis::SignalTexts
