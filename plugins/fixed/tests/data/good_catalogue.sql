INSERT INTO TransducerPropertiesFixed VALUES (1000, 'Test cell V 0.500 in', 'V 0.5', 2, 1.0, 1.0, 0.5, 0.0);
INSERT INTO FluidProperties VALUES (1000, 'Water', 'Water', 4863.2, 1.0, 1.0, 0.998);
