#pragma once

#include <QString>

// What a screen reader learns of the controls that draw themselves: each
// level meter bar as "Output-A level meter" with its level ("−12 dB"), each
// clickable picture as a button with its name and what it stands for
// ("IN-1 band 3 switch", "on").
//
// Every such control calls install() when it is made; the first call hooks
// their interfaces into QAccessible.
namespace ControlAccessibility {

void install();

// A meter level as read out: its distance below the top of the bar, one
// level unit per dB ("−12 dB", "0 dB", "+3 dB").
QString levelText(int value, int top);

} // namespace ControlAccessibility
