INSERT INTO FluidProperties VALUES (1001, 'Slow', 'S', 4800, 1, 1, 0.0);
