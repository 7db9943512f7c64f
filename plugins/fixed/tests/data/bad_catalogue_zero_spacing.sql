INSERT INTO TransducerPropertiesFixed VALUES (1001, 'No spacing', 'S', 2, 1, 0.0, 1, 0);
