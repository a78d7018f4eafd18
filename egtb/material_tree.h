// Material lookup of the tablebase probe: from the ten counts of men (White's pawns, knights,
// bishops, rooks, queens, then Black's) to the table that holds the position.
#pragma once

// Builds the tree with every leaf empty.
void resetMaterialTree();
// Enters table id for its material in both orientations: +id with colours as named, -id for
// the colour-exchanged material. False when the material does not fit the tree.
bool enterTableMaterial(int id);
// +id, -id (colours exchanged) or 0 when no table is entered for the counts.
int lookUpMaterial(const int counts[10]);
