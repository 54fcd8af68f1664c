#pragma once

// The five looks of the Style menu, applied to the whole program.
namespace AppStyle {

enum Look : int
{
    Flat = 0,
    Standard = 1,
    UltraFlat = 2,
    Office11 = 3,
    Native = 4
};

void apply(Look look);
// Keeps the look of the program's start but drops the model list down as a list of ten rows,
// as every look of the menu does.
void useListPopups();
// The look in use.
Look current();

} // namespace AppStyle
