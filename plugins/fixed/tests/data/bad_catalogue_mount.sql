INSERT INTO TransducerPropertiesFixed VALUES (1001, 'Odd mount', 'M', 3, 1, 1, 1, 0);
