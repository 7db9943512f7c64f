INSERT INTO FluidProperties VALUES (65536, 'Wide id', 'W', 4800, 1, 1, 1);
