INSERT INTO FluidProperties VALUES (1, 'Reserved id', 'R', 4800, 1, 1, 1);
