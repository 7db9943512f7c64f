INSERT INTO FluidProperties VALUES (1000, 'Water', 'Water', 4800, 1, 1, 1);
INSERT INTO FluidProperties VALUES (1000, 'Water again', 'W', 4800, 1, 1, 1);
