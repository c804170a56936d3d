// Host routines: the date and time of day, as texts for the labels of new files.
#pragma once
#include "host/koratypes.h"

// date: 9 characters "dd Mon yy" blank-padded ("29 Dec 26 "); time: 8 characters "hh:mm:ss".
void CCLOCK(char* date, char* time);
