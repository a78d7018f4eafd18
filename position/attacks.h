// Is a square attacked by a colour: behind castling, legality, the check bit and in-check tests.
#pragma once

int isAttacked(int s, int by);
