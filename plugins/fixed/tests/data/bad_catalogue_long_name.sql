INSERT INTO FluidProperties VALUES (1001, 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx', 'L', 4800, 1, 1, 1);
